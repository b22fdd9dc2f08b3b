# The compositor killed at chosen points inside the frame: KILLER (CompositorKiller.cpp, preloaded)
# kills a fresh session's compositor at each POINT in turn, just before GLFW's own call there:
# "window" (start-up, once the window exists), "events:N" (the Nth event round), "swap:N" (the
# Nth buffer swap). Each must end as lost_display_ending says, and the killer's log must show the
# kill happened there.
# shellcheck shell=bash

scenario_lost_display_in_frame() {
    local killer=$1 point preload
    shift
    [ $# -gt 0 ] || fail "lost_display_in_frame needs a killer and points"
    [ -f "$killer" ] || fail "no killer module $killer"
    # In the sanitizer run LD_PRELOAD already holds the GL driver; the killer joins it.
    preload="${LD_PRELOAD:+$LD_PRELOAD }$killer"
    for point in "$@"; do
        session_stop
        session_start
        : >"$E2E_WORK/kill.log"
        program_start LD_PRELOAD="$preload" ORVANEL_KILL_AT="$point" \
            ORVANEL_KILL_PID="$(session_pid)" ORVANEL_KILL_LOG="$E2E_WORK/kill.log"
        lost_display_ending
        grep -qx "killed at $point" "$E2E_WORK/kill.log" ||
            fail "$point: the compositor was not killed there: $(cat "$E2E_WORK/kill.log")"
    done
}
