#!/usr/bin/env bash
# orvanel on KDE's compositor: kwin_wayland inside a D-Bus session of its own. The window
# appears in kwin's window list with the desktop entry's id as its app id, shows the fountain
# once S has stopped the camera, and kwin's close request ends orvanel with status 0 and nothing
# on standard error. Started again, orvanel ends with status 1 and its one line when kwin is
# killed under it. Usage: kde.sh ORVANEL
#
# kwin answers through its scripting interface: a script run over D-Bus prints the window list
# into kwin's log, and closes the window. Without a GPU kwin composites with QPainter, on which
# neither its screenshot interface nor its screen casts work, and its virtual backend keeps the
# pixels to itself; so kwin runs on its X11 backend instead, its output a window on a private
# Xvfb, where import reads the pixels. orvanel still sees only kwin's Wayland socket (no
# DISPLAY). Keys come from keys.py through kwin's fake-input protocol.
# Debian packages beyond the sway tests: kwin-wayland dbus-daemon.
set -euo pipefail
# Everything below runs inside a private D-Bus session, ended with this script.
if [ -z "${ORVANEL_KDE_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
    ORVANEL_KDE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/session.sh"
[ $# -eq 1 ] || fail "usage: kde.sh ORVANEL"
need_wayland "$1"
for tool in dbus-run-session dbus-send kwin_wayland; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

kwin_running() {
    kill -0 "$wm_pid" 2>/dev/null || fail "kwin ended: $(tail -c 300 "$E2E_WORK/kwin.log")"
    [ -S "$XDG_RUNTIME_DIR/orvanel-kde" ] && owned org.kde.KWin
}

# kwin with its output on lib.sh's Xvfb, in a window as large as the screen at its top left
# corner, so the screen's picture is kwin's. Fake input is offered only without permission
# checks.
start_kde() {
    start_display
    XDG_RUNTIME_DIR=$(mktemp -d "$E2E_WORK/runtime.XXXXXX")
    export XDG_RUNTIME_DIR
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 kwin_wayland --x11-display "$DISPLAY" --no-lockscreen \
        --socket orvanel-kde --width 1920 --height 1080 >"$E2E_WORK/kwin.log" 2>&1 &
    wm_pid=$!
    poll 30 "kwin's Wayland socket and D-Bus name" kwin_running
    export WAYLAND_DISPLAY=orvanel-kde
}

# kwin_script JAVASCRIPT: runs it in kwin and prints what its print() calls wrote, each line
# without kwin's "js: " prefix; KWIN_MARK in the text is replaced by a mark of this call. kwin
# loads a script once per name: each call gets its own (a counter would not survive the
# subshells that callers run this in).
kwin_script() {
    local mark file id
    mark=orvanel-query-$(date +%s%N)
    file=$E2E_WORK/$mark.js
    printf '%s\nprint("%s end");\n' "${1//KWIN_MARK/$mark}" "$mark" >"$file"
    id=$(dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
        org.kde.kwin.Scripting.loadScript "string:$file" "string:$mark" |
        awk '$1 == "int32" { print $2 }')
    [ -n "$id" ] || fail "kwin did not load the script $file"
    dbus-send --session --print-reply --dest=org.kde.KWin "/Scripting/Script$id" \
        org.kde.kwin.Script.run >/dev/null
    poll 30 "kwin to run the script $file" grep -q "js: $mark end" "$E2E_WORK/kwin.log"
    sed -n "s/^js: $mark //p" "$E2E_WORK/kwin.log" | grep -vx end || true
}

# Replaces session.sh's: kwin's view of orvanel's window, "id width height x y fullscreen
# desktop_file class name" (the window with its title bar, in the output's pixels); empty while
# it has none.
window_line() {
    kwin_script "for (const w of workspace.windowList()) {
        if (w.pid != $app_pid) continue;
        const g = w.clientGeometry;
        print('KWIN_MARK ' + w.internalId + ' ' + [g.width, g.height, g.x, g.y].map(Math.round).join(' ')
              + ' ' + (w.fullScreen ? 1 : 0) + ' ' + (w.desktopFileName || '-') + ' '
              + (w.resourceClass || '-') + ' ' + w.caption);
    }"
}

# Replaces session.sh's: the window's content area from a picture of kwin's output, in grey,
# then measured.
shot() {
    local width height x y content
    read -r _ width height x y _ <<<"$(window_line)"
    [ -n "$y" ] || fail "orvanel's window is not in kwin's list"
    DISPLAY=$kde_display import -window root -depth 8 "$E2E_WORK/$1-output.ppm"
    content=$("$PYTHON" "$WL_DIR/content.py" "$E2E_WORK/$1-output.ppm" "$x" "$y" "$width" "$height")
    [ -n "$content" ] || fail "no content area in $1-output.ppm"
    read -r x y width height _ <<<"$content"
    "$MAGICK" "$E2E_WORK/$1-output.ppm" -crop "${width}x$height+$x+$y" +repage \
        -colorspace Gray -depth 8 "$E2E_WORK/$1.pgm"
    measure "$E2E_WORK/$1.pgm"
}

started=$(date +%s%N)
start_kde
kde_display=$DISPLAY
unset DISPLAY  # orvanel can only use kwin's Wayland socket
start_keyboard
start_app "$1"
poll 60 "a window of orvanel in kwin's list" window_shown
note "window shown after $((($(date +%s%N) - started) / 1000000)) ms from starting kwin"

read -r _ width height x y fullscreen desktop_file class title <<<"$(window_line)"
note "title \"$title\", desktop file $desktop_file, class $class, ${width}x$height at ($x,$y)," \
    "fullscreen $fullscreen"
[ "$title" = Orvanel ] || fail "the window is titled \"$title\", not \"Orvanel\""
[ "$desktop_file" = org.orvanel.Orvanel ] ||
    fail "kwin ties the window to the desktop file \"$desktop_file\", not org.orvanel.Orvanel"
[ "$fullscreen" = 0 ] || fail "the window starts in full screen"

m=$(frame_fountain)
note "picture (width height count cx cy left top right bottom): $m"
check_start_picture "$m"

close_started=$(date +%s%N)
kwin_script "for (const w of workspace.windowList()) if (w.pid == $app_pid) w.closeWindow();" \
    >/dev/null
wait_exit 10
note "closed by kwin: exit status $app_status after $((($(date +%s%N) - close_started) / 1000000)) ms"
[ "$app_status" -eq 0 ] || fail "orvanel ended with status $app_status after a close request"
no_stderr

# kwin goes away under a running orvanel, as sway does in lost_display.sh.
start_app "$1"
poll 60 "a second window of orvanel in kwin's list" window_shown
kill_compositor kwin
note "PASS"
