#!/usr/bin/env bash
# A compositor without an input seat: weston's headless backend offers no wl_seat, on which
# GLFW 3.4 crashes inside glfwInit. orvanel looks for a seat first and ends at once with status
# 1 and one line on stderr naming the Wayland display; no crash, no hang. Usage: no_seat.sh
# ORVANEL. Debian package beyond the sway tests: weston.
set -euo pipefail
source "$(dirname "$0")/session.sh"
[ $# -eq 1 ] || fail "usage: no_seat.sh ORVANEL"
need_wayland "$1"
command -v weston >/dev/null || fail "weston is not installed (scripts/setup.sh installs it)"
unset DISPLAY

XDG_RUNTIME_DIR=$(mktemp -d "$E2E_WORK/runtime.XXXXXX")
export XDG_RUNTIME_DIR WAYLAND_DISPLAY=orvanel-seatless
weston --backend=headless-backend.so --renderer=pixman --socket="$WAYLAND_DISPLAY" \
    >"$E2E_WORK/weston.log" 2>&1 &
wm_pid=$!
weston_up() {
    kill -0 "$wm_pid" 2>/dev/null || fail "weston ended: $(tail -c 300 "$E2E_WORK/weston.log")"
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]
}
poll 20 "weston to open its Wayland socket" weston_up

# Loading alone takes a few seconds in the sanitizer run on a busy machine.
limit=30
started=$(date +%s%N)
status=0
timeout -k 5 $((limit + 10)) "$1" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" || status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
note "exit status $status after $elapsed_ms ms; stderr: $(cat "$E2E_WORK/app.err")"
[ "$status" -ne 124 ] || fail "orvanel was still running after $((limit + 10)) s"
[ "$status" -lt 128 ] || fail "orvanel died of signal $((status - 128))"
[ "$status" -eq 1 ] || fail "exit status $status, wanted 1"
[ "$elapsed_ms" -lt $((limit * 1000)) ] || fail "took $elapsed_ms ms, more than $limit s"
lines=$(wc -l <"$E2E_WORK/app.err")
[ "$lines" -eq 1 ] || fail "stderr has $lines lines, wanted one: $(cat "$E2E_WORK/app.err")"
grep -Fqx "orvanel: cannot open a window on the Wayland display \"$WAYLAND_DISPLAY\": the compositor offers no input seat" \
    "$E2E_WORK/app.err" || fail "stderr is not the expected line: $(cat "$E2E_WORK/app.err")"
[ ! -s "$E2E_WORK/app.out" ] || fail "orvanel wrote to stdout: $(cat "$E2E_WORK/app.out")"
note "PASS"
