#!/usr/bin/env bash
# The compositor goes away under the running program: orvanel ends within seconds with status 1
# and one line on stderr saying that the connection to the Wayland compositor was lost. GLFW
# alone turns this into a close request, which would end it with status 0, as if the user had
# closed the window, and a further event round on the broken connection can spin for ever.
#
# Without POINTs, sway is killed from outside once the window is shown. With them, KILLER
# (CompositorKiller.cpp, preloaded) kills a fresh sway at each POINT of the frame in turn, just
# before GLFW's own call there: "window" (start-up, once the window exists), "events:N" (the Nth
# event round), "swap:N" (the Nth buffer swap).
# Usage: lost_display.sh ORVANEL [KILLER POINT...]
set -euo pipefail
source "$(dirname "$0")/session.sh"
[ $# -eq 1 ] || [ $# -ge 3 ] || fail "usage: lost_display.sh ORVANEL [KILLER POINT...]"
[ $# -eq 1 ] || E2E_NAME=${E2E_NAME}_in_frame  # as ctest names the sweep
need_wayland "$1"
unset DISPLAY

if [ $# -eq 1 ]; then
    start_session "$1"  # a Wayland window is shown once its first frame is drawn: the loop runs
    kill_compositor sway
    note "PASS"
    exit 0
fi

orvanel=$1
killer=$2
shift 2
# In the sanitizer run LD_PRELOAD already holds the GL driver; the killer joins it.
preload="${LD_PRELOAD:+$LD_PRELOAD }$killer"
for point in "$@"; do
    start_sway
    : >"$E2E_WORK/kill.log"
    LD_PRELOAD=$preload ORVANEL_KILL_AT=$point ORVANEL_KILL_PID=$wm_pid \
        ORVANEL_KILL_LOG=$E2E_WORK/kill.log start_app "$orvanel"
    expect_lost_display "sway killed at $point"
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    grep -qx "killed at $point" "$E2E_WORK/kill.log" ||
        fail "$point: sway was not killed there: $(cat "$E2E_WORK/kill.log")"
done
note "PASS"
