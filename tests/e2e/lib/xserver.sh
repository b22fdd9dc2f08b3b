# An X session for the backends that show the program's window on X11 (sourced by backends/x11.sh,
# wine.sh and root.sh; kwin.sh takes only the server): a private Xvfb at 1920x1080, openbox,
# and the window read, typed into, shot and closed through xdotool, xprop, xev, wmctrl and
# ImageMagick's import. The x_ functions are the pieces those backends' contract functions use.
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

# x_window_shown: sets `win` to the visible window named exactly "Orvanel".
x_window_shown() {
    win=$(xdotool search --onlyvisible --name '^Orvanel$' 2>/dev/null | head -n 1) || true
    [ -n "$win" ]
}

x_window_gone() {
    ! xdotool search --name '^Orvanel$' >/dev/null 2>&1
}

x_focus() {
    xdotool windowfocus --sync "$win"
}

x_title() {
    xdotool getwindowname "$win"
}

# x_geometry: "WIDTH HEIGHT X Y" of the window as xdotool sees it.
x_geometry() {
    # shellcheck disable=SC2034  # set by the eval; only four are printed
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$win")"
    echo "$WIDTH $HEIGHT $X $Y"
}

# x_fullscreen: 1 when the window manager holds the window full screen (_NET_WM_STATE).
x_fullscreen() {
    if xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; then
        echo 1
    else
        echo 0
    fi
}

x_picture() {
    import -window "$win" -colorspace Gray -depth 8 "$1"
}

x_resize() {
    xdotool windowsize "$win" "$1" "$2"
}

x_close() {
    wmctrl -i -c "$win"
}

x_type() {
    xdotool key "$@"
}

# x_hold KEY PRESSES: holds KEY down until the window has received PRESSES presses of it (the
# press, then the X server's repeats after its delay), lets go, and prints how many it received
# in all. xev counts them on the window: a busy server sends its repeats late, so the count, not
# a time, decides how long the key is held, and a busy script lets go late, so the count goes on
# until a Shift tapped after the release has arrived behind the last repeat. Fails after 30 s.
x_hold() {
    local key=$1 want=$2 log="$E2E_WORK/xev-$1.log" xev_pid received
    xev -id "$win" -event keyboard >"$log" 2>&1 &
    xev_pid=$!
    # xev listens once it has selected the window's events: a Shift reaching it shows that
    # (Shift alone is no command of orvanel's).
    poll 30 "xev to listen on the window" x_tapped_and_heard "$log" 1
    xdotool keydown "$key"
    poll 30 "$want presses of $key to reach the window" x_presses_at_least "$log" "$key" "$want"
    xdotool keyup "$key"
    poll 30 "the key's release to reach the window" x_tapped_and_heard "$log" 2
    received=$(x_presses "$log" "$key")
    stop_pid "$xev_pid"
    echo "$received"
}

# x_tapped_and_heard LOG N: taps Shift unless xev's LOG already has N presses of it.
x_tapped_and_heard() {
    x_presses_at_least "$1" Shift_L "$2" && return
    xdotool key Shift_L
    sleep 0.2  # the next look at the log; xev writes each event as it comes
    x_presses_at_least "$1" Shift_L "$2"
}

# x_presses LOG KEY: the KeyPress events of KEY in xev's LOG.
x_presses() {
    grep -A 2 '^KeyPress event' "$1" | grep -c "keysym 0x[0-9a-f]*, $2)" || true
}

x_presses_at_least() {
    [ "$(x_presses "$1" "$2")" -ge "$3" ]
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

# x_identity FOLDER: "TITLE ENTRY": the window's title, and the desktop entry in FOLDER whose
# StartupWMClass is the class of its WM_CLASS ("instance", "class"), as a desktop matches them;
# "-" for none.
x_identity() {
    local class entry=- file
    class=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
    for file in "$1"/*.desktop; do
        if [ -n "$class" ] && grep -qx "StartupWMClass=$class" "$file"; then
            entry=$(basename "$file" .desktop)
        fi
    done
    echo "$(x_title) $entry"
}

# x_check_icon PNG: the window's icon is that picture, pixel for pixel: read back from the
# window, and decoded from the file by ImageMagick.
x_check_icon() {
    local icon
    xprop -id "$win" -notype 32c _NET_WM_ICON >"$E2E_WORK/icon.txt"
    "$(command -v magick || command -v convert)" "$1" -depth 8 rgba:"$E2E_WORK/icon.rgba"
    icon=$("$PYTHON" "$E2E_DIR/icon.py" "$E2E_WORK/icon.txt" "$E2E_WORK/icon.rgba") ||
        fail "the window's icon is not $1"
    note "window icon: $icon"
}

# x_mouse_play: moves, clicks, a drag and the wheel over the window.
x_mouse_play() {
    xdotool mousemove --window "$win" 100 100 mousemove --window "$win" 700 500
    xdotool click 1 click 3 click 2
    xdotool mousedown 1 mousemove --window "$win" 200 400 mouseup 1
    xdotool click 4 click 5
}
