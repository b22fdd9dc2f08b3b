# A private X server for the backends (sourced by backends/x11.sh, whose
# windows are X11 windows, and by kwin.sh and sway.sh for a server of their own): Xvfb at
# 1920x1080 with openbox, and how a program must end when the server goes away.
# shellcheck shell=bash

xvfb_pid=""
openbox_pid=""

x_need_tools() {
    need_tools Xvfb xdpyinfo xev xprop openbox wmctrl xdotool import timeout
}

# x_start_display: a fresh X server at 1920x1080x24 on a display number it picks itself, DISPLAY
# pointing at it. -noreset: by default the server resets when its last client leaves, and a
# client connecting during the reset is refused (the readiness probe below is such a client).
x_start_display() {
    local fd
    exec {fd}>"$E2E_WORK/display"
    Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp -noreset \
        >"$E2E_WORK/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec {fd}>&-
    poll 30 "Xvfb to report its display number" test -s "$E2E_WORK/display"
    DISPLAY=":$(tr -d '[:space:]' <"$E2E_WORK/display")"
    export DISPLAY
    unset XAUTHORITY      # a surrounding xvfb-run's cookie is for its own server
    unset WAYLAND_DISPLAY  # in a Wayland session GLFW would open the window there instead
    poll 30 "the X server on $DISPLAY to answer" x_answers
}

x_answers() {
    xdpyinfo >/dev/null 2>&1
}

x_wm_running() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "the X server on $DISPLAY has gone: $(head -c 300 "$E2E_WORK/xvfb.log")"
    kill -0 "$openbox_pid" 2>/dev/null || fail "openbox ended: $(head -c 300 "$E2E_WORK/openbox.log")"
    wmctrl -m >/dev/null 2>&1
}

x_start_wm() {
    openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
    openbox_pid=$!
    poll 30 "openbox to manage the screen" x_wm_running
}

x_stop() {
    stop_pid "$openbox_pid"
    stop_pid "$xvfb_pid"
}

# x_kill_display: the X server goes, as when a session ends under its programs.
x_kill_display() {
    kill -KILL "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

# x_lost_display_ending: Xlib notices the broken connection and ends the process itself, with its
# own line naming the display; the program adds nothing on X11. A non-zero status (not a signal)
# and that one line.
x_lost_display_ending() {
    local lost lines
    lost=$(date +%s%N)
    wait_exit 10
    note "the X server killed: exit status $app_status after $(ms_since "$lost") ms"
    note "stderr: $(cat "$E2E_WORK/app.err")"
    [ "$app_status" -ne 0 ] || fail "orvanel ended with status 0: a lost display reported as success"
    [ "$app_status" -lt 128 ] || fail "orvanel died of signal $((app_status - 128))"
    lines=$(wc -l <"$E2E_WORK/app.err")
    [ "$lines" -eq 1 ] || fail "stderr has $lines lines, wanted one: $(cat "$E2E_WORK/app.err")"
    grep -qF "$DISPLAY" "$E2E_WORK/app.err" || fail "the line on stderr does not name the display $DISPLAY"
}

