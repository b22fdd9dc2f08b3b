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
run_to_failure "$limit" "$1"
grep -Fqx "orvanel: cannot open a window on the Wayland display \"$WAYLAND_DISPLAY\": the compositor offers no input seat" \
    "$E2E_WORK/app.err" || fail "stderr is not the expected line: $(cat "$E2E_WORK/app.err")"
[ ! -s "$E2E_WORK/app.out" ] || fail "orvanel wrote to stdout: $(cat "$E2E_WORK/app.out")"
note "PASS"
