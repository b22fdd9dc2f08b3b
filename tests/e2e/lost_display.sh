#!/usr/bin/env bash
# The X server goes away under the running program: orvanel ends with a non-zero status (not a
# signal) and one line on stderr naming the display, within seconds. Xlib notices the broken
# connection and ends the process itself, with its own line; the program adds nothing on X11.
# Usage: lost_display.sh ORVANEL
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ $# -eq 1 ] || fail "usage: lost_display.sh ORVANEL"

# Xlib ends the process from inside the frame loop, so nothing is released: the sanitizer run
# would count the scene, the window and GLFW as leaks. Memory errors are still looked for.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi

start_and_stop_drift "$1"
frame_fountain >/dev/null  # frames drawn after S: the loop is running

kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
lost=$(date +%s%N)
wait_exit 10
note "the X server killed: exit status $app_status after $((($(date +%s%N) - lost) / 1000000)) ms"
note "stderr: $(cat "$E2E_WORK/app.err")"
[ "$app_status" -ne 0 ] || fail "orvanel ended with status 0: a lost display reported as success"
[ "$app_status" -lt 128 ] || fail "orvanel died of signal $((app_status - 128))"
lines=$(wc -l <"$E2E_WORK/app.err")
[ "$lines" -eq 1 ] || fail "stderr has $lines lines, wanted one: $(cat "$E2E_WORK/app.err")"
grep -qF "$DISPLAY" "$E2E_WORK/app.err" || fail "the line on stderr does not name the display $DISPLAY"
note "PASS"
