#!/usr/bin/env bash
# Runs the real program under valgrind's memcheck for a few seconds on a private Xvfb with a
# window manager, closes it with a close request as a user would, and fails on any memory error
# or definite leak (the driver's own are suppressed by tests/sanitizers/valgrind.supp). Slow:
# llvmpipe under valgrind takes a minute or two. Usage: bash scripts/memcheck.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build >/dev/null
# shellcheck source=../tests/e2e/lib.sh
source tests/e2e/lib.sh

log="$E2E_WORK/valgrind.log"
start_display
start_wm
valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --keep-debuginfo=yes --suppressions=tests/sanitizers/valgrind.supp --error-exitcode=99 ${MEMCHECK_FLAGS:-} \
    --log-file="$log" build/orvanel >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
app_pid=$!
poll 300 "the window under valgrind" window_shown
note "window up under valgrind; letting it run"
sleep 5
wmctrl -c Orvanel
wait_exit 300
cat "$log" >&2
[ "$app_status" -eq 0 ] || fail "orvanel under valgrind ended with status $app_status (99: memcheck found errors)"
grep -q "ERROR SUMMARY: 0 errors" "$log" || fail "memcheck reported errors"
note "no errors, no definite leak; $(grep -o "definitely lost: [^ ]* bytes" "$log" || echo "nothing lost")"
