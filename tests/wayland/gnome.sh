#!/usr/bin/env bash
# orvanel on GNOME's compositor: mutter's headless Wayland session (a virtual monitor, no X
# server, no GPU) inside a D-Bus session of its own. The window appears with the title bar that
# GLFW draws through libdecor (mutter draws none for Wayland clients) above an 800 x 600 content
# area; it shows the fountain once S has stopped the camera; it announces the desktop entry's id
# as its app id; and Alt+F4, mutter's close binding, ends orvanel with status 0 and nothing on
# standard error. Started again, orvanel ends with status 1 and its one line when mutter is
# killed under it. Usage: gnome.sh ORVANEL
#
# mutter has no window list (GNOME Shell adds one), so the app id is read from orvanel's own
# requests (WAYLAND_DEBUG=client, which libwayland writes on standard error, where those lines
# are set apart) and the window is found in the picture (content.py). Keys and pictures come
# from mutter's remote-desktop and screen-cast interfaces, through mutter.py; the screen cast
# needs PipeWire.
# Debian packages beyond the sway tests: mutter dbus-daemon pipewire-bin wireplumber
# gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base python3-gi.
set -euo pipefail
# Everything below runs inside a private D-Bus session, ended with this script.
if [ -z "${ORVANEL_GNOME_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
    ORVANEL_GNOME_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/session.sh"
[ $# -eq 1 ] || fail "usage: gnome.sh ORVANEL"
need_wayland "$1"
for tool in dbus-run-session dbus-send mutter pipewire wireplumber gst-launch-1.0; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
unset DISPLAY
pipewire_pid=""
wireplumber_pid=""

# PipeWire ends first, then lib.sh's cleanup ends orvanel and the compositor and exits with the
# script's status. Errexit is off here: the "(exit status)" that hands cleanup the status would
# otherwise end the trap before cleanup, leaving orvanel and mutter running and the pictures
# unnamed.
end_pipewire_then_cleanup() {
    local status=$? pid
    set +e
    for pid in "$wireplumber_pid" "$pipewire_pid"; do
        [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    done
    (exit "$status")
    cleanup
}
trap end_pipewire_then_cleanup EXIT

has_socket() {
    [ -S "$XDG_RUNTIME_DIR/$1" ]
}

owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

mutter_running() {
    kill -0 "$wm_pid" 2>/dev/null || fail "mutter ended: $(tail -c 300 "$E2E_WORK/mutter.log")"
    has_socket wayland-0 && owned org.gnome.Mutter.RemoteDesktop
}

start_gnome() {
    XDG_RUNTIME_DIR=$(mktemp -d "$E2E_WORK/runtime.XXXXXX")
    export XDG_RUNTIME_DIR
    pipewire >"$E2E_WORK/pipewire.log" 2>&1 &
    pipewire_pid=$!
    poll 10 "PipeWire to open its socket" has_socket pipewire-0
    wireplumber >"$E2E_WORK/wireplumber.log" 2>&1 &
    wireplumber_pid=$!
    mutter --headless --wayland --no-x11 --virtual-monitor 1920x1080 \
        >"$E2E_WORK/mutter.log" 2>&1 &
    wm_pid=$!
    poll 20 "mutter's Wayland socket and remote-desktop interface" mutter_running
    export WAYLAND_DISPLAY=wayland-0
    # Before orvanel starts: the remote-desktop session brings the seat its keyboard.
    local ready=""
    coproc MUTTER { exec "$PYTHON" "$WL_DIR/mutter.py" 2>"$E2E_WORK/mutter-py.err"; }
    read -r -t 40 -u "${MUTTER[0]}" ready || true
    [ "$ready" = ready ] || fail "no screen cast from mutter: $(head -c 300 "$E2E_WORK/mutter-py.err")"
}

# ask COMMAND: one command to mutter.py; prints its answer.
ask() {
    local answer=""
    [ -n "${MUTTER[1]:-}" ] || fail "mutter.py has ended: $(head -c 300 "$E2E_WORK/mutter-py.err")"
    echo "$*" >&"${MUTTER[1]}"
    read -r -t 90 -u "${MUTTER[0]}" answer || true
    [ -n "$answer" ] || fail "mutter.py did not answer $1: $(head -c 300 "$E2E_WORK/mutter-py.err")"
    echo "$answer"
}

# Replaces session.sh's: keys through mutter's remote-desktop session.
type_keys() {
    [ "$(ask keys "$@")" = typed ] || fail "mutter.py did not type $*"
}

# locate NAME: a picture of the monitor as NAME.ppm; prints where the window's content is,
# "X Y WIDTH HEIGHT TITLE" (see content.py), or nothing while there is no window.
locate() {
    [ "$(ask shot "$E2E_WORK/$1.ppm")" = shot ] || fail "mutter.py took no picture"
    "$PYTHON" "$WL_DIR/content.py" "$E2E_WORK/$1.ppm"
}

# Replaces session.sh's: the window is orvanel's once the picture shows one.
window_shown() {
    app_running || fail "orvanel ended before showing a window: $(grep -v "$PROTOCOL_LINE" "$E2E_WORK/app.err" | head -c 300)"
    win=$(locate window)
    [ -n "$win" ]
}

# Replaces session.sh's: "WIDTH HEIGHT X Y" of the content area.
geometry() {
    local x y width height
    read -r x y width height _ <<<"$(locate geometry)"
    echo "$width $height $x $y"
}

# Replaces session.sh's: the content area of the monitor's picture, in grey, then measured.
shot() {
    local x y width height
    read -r x y width height _ <<<"$(locate "$1-monitor")"
    [ -n "$height" ] || fail "no window in the picture $1-monitor.ppm"
    "$MAGICK" "$E2E_WORK/$1-monitor.ppm" -crop "${width}x$height+$x+$y" +repage \
        -colorspace Gray -depth 8 "$E2E_WORK/$1.pgm"
    measure "$E2E_WORK/$1.pgm"
}

# What libwayland writes for WAYLAND_DEBUG: one line per message, "[TIME] ..." at its start.
PROTOCOL_LINE='^\[ *[0-9]\+\.[0-9]\+\] '

started=$(date +%s%N)
start_gnome
WAYLAND_DEBUG=client start_app "$1"
poll 60 "a window of orvanel in mutter's picture" window_shown
note "window shown after $((($(date +%s%N) - started) / 1000000)) ms from starting mutter"

read -r x y width height title <<<"$win"
note "content ${width}x$height at ($x,$y) under a title bar of $title pixels"
check "$width == 800 && $height == 600" "the window's content is ${width}x$height, not 800x600"
check "$title >= 16 && $title <= 64" \
    "no title bar above the content ($title pixels): libdecor drew no decorations"

app_id=$(grep -o 'xdg_toplevel[#@][0-9]*\.set_app_id("[^"]*")' "$E2E_WORK/app.err" | head -n 1)
note "app id request: ${app_id:-none}"
[[ "$app_id" == *'.set_app_id("org.orvanel.Orvanel")' ]] ||
    fail "the window did not set the app id org.orvanel.Orvanel"

m=$(frame_fountain)
note "picture (width height count cx cy left top right bottom): $m"
check_start_picture "$m"

close_started=$(date +%s%N)
type_keys alt+F4
wait_exit 10
note "closed by mutter (Alt+F4): exit status $app_status after" \
    "$((($(date +%s%N) - close_started) / 1000000)) ms"
[ "$app_status" -eq 0 ] || fail "orvanel ended with status $app_status after a close request"
if grep -v "$PROTOCOL_LINE" "$E2E_WORK/app.err" | grep -q .; then
    fail "orvanel wrote to stderr: $(grep -v "$PROTOCOL_LINE" "$E2E_WORK/app.err" | head -c 500)"
fi
[ ! -s "$E2E_WORK/mutter-py.err" ] || note "mutter.py said: $(head -c 300 "$E2E_WORK/mutter-py.err")"

# mutter goes away under a running orvanel, as sway does in lost_display.sh.
start_app "$1"
poll 60 "a second window of orvanel in mutter's picture" window_shown
kill_compositor mutter
note "PASS"
