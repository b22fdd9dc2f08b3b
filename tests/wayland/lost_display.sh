#!/usr/bin/env bash
# The compositor goes away under the running program: with sway killed, orvanel ends within
# seconds with status 1 and one line on stderr saying that the connection to the Wayland
# compositor was lost. GLFW alone turns this into a close request, which would end it with
# status 0, as if the user had closed the window. Usage: lost_display.sh ORVANEL
set -euo pipefail
source "$(dirname "$0")/session.sh"
[ $# -eq 1 ] || fail "usage: lost_display.sh ORVANEL"
need_wayland "$1"
unset DISPLAY

start_session "$1"  # a Wayland window is shown once its first frame is drawn: the loop runs

kill -KILL "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
wm_pid=""
lost=$(date +%s%N)
wait_exit 10
note "sway killed: exit status $app_status after $((($(date +%s%N) - lost) / 1000000)) ms"
note "stderr: $(cat "$E2E_WORK/app.err")"
[ "$app_status" -eq 1 ] || fail "orvanel ended with status $app_status, wanted 1"
lines=$(wc -l <"$E2E_WORK/app.err")
[ "$lines" -eq 1 ] || fail "stderr has $lines lines, wanted one: $(cat "$E2E_WORK/app.err")"
grep -Eqx 'orvanel: lost the connection to the Wayland compositor: [^ ].*' "$E2E_WORK/app.err" ||
    fail "stderr is not the expected line: $(cat "$E2E_WORK/app.err")"
note "PASS"
