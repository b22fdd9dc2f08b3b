#!/usr/bin/env bash
# Runs the real program under valgrind's memcheck for a few seconds on a private Xvfb with a
# window manager, closes it with a close request as a user would, and fails on any memory error
# or definite leak (the driver's own are suppressed by tests/sanitizers/valgrind.supp). Slow:
# llvmpipe under valgrind takes a minute or two. Usage: bash scripts/memcheck.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build >/dev/null
E2E_NAME=memcheck
TARGET=build/orvanel
# shellcheck source=../tests/e2e/harness.sh
source tests/e2e/harness.sh
# shellcheck source=../tests/e2e/backends/x11.sh
source tests/e2e/backends/x11.sh  # the session of the end-to-end tests on X11
harness_begin
backend_check
session_start

log="$E2E_WORK/valgrind.log"
start_app valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --keep-debuginfo=yes --suppressions=tests/sanitizers/valgrind.supp --error-exitcode=99 ${MEMCHECK_FLAGS:-} \
    --log-file="$log" "$TARGET"
poll 300 "the window under valgrind" shown
note "window up under valgrind; letting it run"
sleep 5
window_close
wait_exit 300
cat "$log" >&2
[ "$app_status" -eq 0 ] || fail "orvanel under valgrind ended with status $app_status (99: memcheck found errors)"
grep -q "ERROR SUMMARY: 0 errors" "$log" || fail "memcheck reported errors"
note "no errors, no definite leak; $(grep -o "definitely lost: [^ ]* bytes" "$log" || echo "nothing lost")"
