# The mutter backend: the program on GNOME's compositor, mutter's headless Wayland session (a
# virtual monitor, no X server, no GPU) inside a D-Bus session of its own. mutter draws no title
# bar for Wayland clients: GLFW draws one through libdecor above the content area.
#
# mutter has no window list (GNOME Shell adds one), so the window's title and app id are read
# from the program's own requests (WAYLAND_DEBUG=client, which libwayland writes on standard
# error, where those lines are set apart) and the window is found in the picture (content.py).
# Keys and pictures come from mutter's remote-desktop and screen-cast interfaces, through
# mutter.py; the screen cast needs PipeWire. Debian packages beyond the sway tests: mutter
# dbus-daemon pipewire-bin wireplumber gstreamer1.0-pipewire gstreamer1.0-tools
# gstreamer1.0-plugins-base python3-gi.
# shellcheck shell=bash
source "$E2E_DIR/lib/wayland.sh"
SCREEN="1920 1080"
BACKEND_NEEDS_BUS=yes
mutter_pid=""
pipewire_pid=""
wireplumber_pid=""

# What libwayland writes for WAYLAND_DEBUG: one line per message, "[TIME] ..." at its start.
PROTOCOL_LINE='^\[ *[0-9]\+\.[0-9]\+\] '

backend_check() {
    wl_need
    need_tools dbus-send mutter pipewire wireplumber gst-launch-1.0
}

backend_supports() {
    case "$1" in
    start_close | lost_display | desktop_entry) return 0 ;;
    *) echo "mutter runs start and close and the lost compositor; the keys, full screen and" \
        "resizing take the same Wayland paths on sway, and a minute more here" ;;
    esac
    return 1
}

mutter_has_socket() {
    [ -S "$XDG_RUNTIME_DIR/$1" ]
}

bus_name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

mutter_running() {
    kill -0 "$mutter_pid" 2>/dev/null || fail "mutter ended: $(tail -c 300 "$E2E_WORK/mutter.log")"
    mutter_has_socket wayland-0 && bus_name_owned org.gnome.Mutter.RemoteDesktop
}

session_start() {
    local ready=""
    wl_runtime
    pipewire >"$E2E_WORK/pipewire.log" 2>&1 &
    pipewire_pid=$!
    poll 10 "PipeWire to open its socket" mutter_has_socket pipewire-0
    wireplumber >"$E2E_WORK/wireplumber.log" 2>&1 &
    wireplumber_pid=$!
    mutter --headless --wayland --no-x11 --virtual-monitor 1920x1080 \
        >"$E2E_WORK/mutter.log" 2>&1 &
    mutter_pid=$!
    poll 20 "mutter's Wayland socket and remote-desktop interface" mutter_running
    export WAYLAND_DISPLAY=wayland-0
    # Before the program starts: the remote-desktop session brings the seat its keyboard.
    coproc MUTTER { exec "$PYTHON" "$WL_DIR/mutter.py" 2>"$E2E_WORK/mutter-py.err"; }
    read -r -t 60 -u "${MUTTER[0]}" ready || true
    [ "$ready" = ready ] || fail "no screen cast from mutter: $(head -c 300 "$E2E_WORK/mutter-py.err")"
}

session_stop() {
    [ ! -s "$E2E_WORK/mutter-py.err" ] || note "mutter.py said: $(head -c 300 "$E2E_WORK/mutter-py.err")"
    stop_pid "${MUTTER_PID:-}"
    stop_pid "$mutter_pid"
    stop_pid "$wireplumber_pid"
    stop_pid "$pipewire_pid"
}

session_kill() {
    kill -KILL "$mutter_pid"
    wait "$mutter_pid" 2>/dev/null || true
    mutter_pid=""
}

lost_display_ending() { wl_lost_display_ending; }

program_start() {
    win=""  # see window_shown
    start_app env WAYLAND_DEBUG=client "$@" "$TARGET"
}

program_stderr() {
    grep -v "$PROTOCOL_LINE" "$E2E_WORK/app.err" || true
}

# mutter_ask COMMAND: one command to mutter.py; prints its answer.
mutter_ask() {
    local answer=""
    [ -n "${MUTTER[1]:-}" ] || fail "mutter.py has ended: $(head -c 300 "$E2E_WORK/mutter-py.err")"
    echo "$*" >&"${MUTTER[1]}"
    read -r -t 90 -u "${MUTTER[0]}" answer || true
    [ -n "$answer" ] || fail "mutter.py did not answer $1: $(head -c 300 "$E2E_WORK/mutter-py.err")"
    echo "$answer"
}

# mutter_locate NAME [latest]: a picture of the monitor as NAME.ppm, a new frame or with
# "latest" the last that came; prints where the window's content is, "X Y WIDTH HEIGHT
# TITLE_BAR" (see content.py), or nothing while there is no window.
mutter_locate() {
    [ "$(mutter_ask "${2:-shot}" "$E2E_WORK/$1.ppm")" = shot ] || fail "mutter.py took no picture"
    "$PYTHON" "$WL_DIR/content.py" "$E2E_WORK/$1.ppm"
}

# mutter_request NAME: the argument of the program's last xdg_toplevel request NAME.
mutter_request() {
    grep -o "xdg_toplevel[#@][0-9]*\.$1(\"[^\"]*\")" "$E2E_WORK/app.err" | tail -n 1 |
        sed 's/^[^"]*"\(.*\)")$/\1/'
}

# mutter grows a new window from half its size as it fades in, so a window is shown once two
# pictures in a row find it in the same place at the same size.
window_shown() {
    local before=$win
    win=$(mutter_locate window)
    [ -n "$win" ] && [ "$win" = "$before" ]
}

window_focus() { :; }  # mutter focuses a new window

window_identity() {
    echo "$(mutter_request set_title) $(mutter_request set_app_id)"
}

# libdecor drew a title bar above the content.
window_checks() {
    local title_bar
    read -r _ _ _ _ title_bar <<<"$(mutter_locate title-bar)"
    note "a title bar of $title_bar pixels above the content"
    check "$title_bar >= 16 && $title_bar <= 64" \
        "no title bar above the content ($title_bar pixels): libdecor drew no decorations"
}

window_geometry() {
    local x y width height
    read -r x y width height _ <<<"$(mutter_locate geometry)"
    echo "$width $height $x $y"
}

# Without a window list, full screen is the content filling the monitor.
window_fullscreen() {
    if has_geometry "$SCREEN 0 0"; then echo 1; else echo 0; fi
}

window_picture() {
    local x y width height monitor=${1%.pgm}-monitor.ppm
    read -r x y width height _ <<<"$(mutter_locate "$(basename "${monitor%.ppm}")")"
    [ -n "$height" ] || fail "no window in the picture $monitor"
    "$MAGICK" "$monitor" -crop "${width}x$height+$x+$y" +repage -colorspace Gray -depth 8 "$1"
}

# Alt+F4, mutter's close binding.
window_close() {
    keys_type alt+F4
}

# A Wayland window cannot outlive its client: the compositor destroys a client's surfaces when
# its connection closes. What stays a moment is its picture, which mutter shrinks and fades
# away, and the next program's window must not be taken for it. So the window is gone once the
# program has ended and the last frame mutter sent shows no window: the screen cast sends a
# frame only when the screen changes, and none once the last of the closed window has gone.
window_gone() {
    not_running && [ -z "$(mutter_locate gone latest)" ]
}

keys_type() {
    [ "$(mutter_ask keys "$@")" = typed ] || fail "mutter.py did not type $*"
}
