# The kwin backend: the program on KDE's compositor, kwin_wayland inside a D-Bus session of its
# own. kwin answers through its scripting interface: a script run over D-Bus prints the window
# list into kwin's log, and closes the window. Without a GPU kwin composites with QPainter, on
# which neither its screenshot interface nor its screen casts work, and its virtual backend keeps
# the pixels to itself; so kwin runs on its X11 backend instead, its output a window on a private
# Xvfb, where import reads the pixels. The program still sees only kwin's Wayland socket (no
# DISPLAY). Keys come from keys.py through kwin's fake-input protocol. Debian packages beyond the
# sway tests: kwin-wayland dbus-daemon.
# shellcheck shell=bash
source "$E2E_DIR/lib/wayland.sh"
source "$E2E_DIR/lib/xserver.sh"  # the private Xvfb that shows kwin's output
SCREEN="1920 1080"
BACKEND_NEEDS_BUS=yes
kwin_pid=""
kwin_display=""

backend_check() {
    wl_need
    x_need_tools
    need_tools dbus-send kwin_wayland
}

backend_supports() {
    case "$1" in
    start_close | lost_display | desktop_entry) return 0 ;;
    *) echo "kwin runs start and close and the lost compositor; the keys, full screen and" \
        "resizing take the same Wayland paths on sway, and a minute more here" ;;
    esac
    return 1
}

kwin_running() {
    kill -0 "$kwin_pid" 2>/dev/null || fail "kwin ended: $(tail -c 300 "$E2E_WORK/kwin.log")"
    [ -S "$XDG_RUNTIME_DIR/orvanel-kde" ] &&
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.kde.KWin 2>/dev/null | grep -q 'boolean true'
}

# kwin with its output on the private Xvfb, in a window as large as the screen at its top left
# corner, so the screen's picture is kwin's. Fake input is offered only without permission checks.
session_start() {
    x_start_display
    kwin_display=$DISPLAY
    wl_runtime
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 kwin_wayland --x11-display "$DISPLAY" --no-lockscreen \
        --socket orvanel-kde --width 1920 --height 1080 >"$E2E_WORK/kwin.log" 2>&1 &
    kwin_pid=$!
    poll 30 "kwin's Wayland socket and D-Bus name" kwin_running
    export WAYLAND_DISPLAY=orvanel-kde
    unset DISPLAY  # the program can only use kwin's Wayland socket
    wl_start_keyboard
}

session_stop() {
    stop_pid "${KEYBOARD_PID:-}"
    stop_pid "$kwin_pid"
    x_stop
}

session_kill() {
    kill -KILL "$kwin_pid"
    wait "$kwin_pid" 2>/dev/null || true
    kwin_pid=""
}

lost_display_ending() { wl_lost_display_ending; }
program_start() { start_app env "$@" "$TARGET"; }
program_stderr() { cat "$E2E_WORK/app.err"; }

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

# kwin_window: kwin's view of the program's window (by its title), "id width height x y
# fullscreen desktop_file class name" (the window with its title bar, in the output's pixels);
# empty while it has none.
kwin_window() {
    kwin_script "for (const w of workspace.windowList()) {
        if (w.caption != 'Orvanel') continue;
        const g = w.clientGeometry;
        print('KWIN_MARK ' + w.internalId + ' ' + [g.width, g.height, g.x, g.y].map(Math.round).join(' ')
              + ' ' + (w.fullScreen ? 1 : 0) + ' ' + (w.desktopFileName || '-') + ' '
              + (w.resourceClass || '-') + ' ' + w.caption);
    }"
}

window_shown() {
    local line
    line=$(kwin_window)
    win=${line%% *}
    [ -n "$win" ]
}

window_focus() { :; }  # kwin focuses a new window

window_identity() {
    local desktop_file title
    read -r _ _ _ _ _ _ desktop_file _ title <<<"$(kwin_window)"
    echo "$title $desktop_file"
}

window_checks() { :; }

# kwin_content NAME: a picture of kwin's output as NAME-output.ppm; prints where the window's
# content is in it, "X Y WIDTH HEIGHT TITLE_BAR" (see content.py): kwin's rectangle for the
# window holds its title bar.
kwin_content() {
    local width height x y output=$E2E_WORK/$1-output.ppm content
    read -r _ width height x y _ <<<"$(kwin_window)"
    [ -n "$y" ] || fail "the program's window is not in kwin's list"
    DISPLAY=$kwin_display import -window root -depth 8 "$output"
    content=$("$PYTHON" "$WL_DIR/content.py" "$output" "$x" "$y" "$width" "$height")
    [ -n "$content" ] || fail "no content area in $output"
    echo "$content"
}

window_geometry() {
    local x y width height
    read -r x y width height _ <<<"$(kwin_content geometry)"
    echo "$width $height $x $y"
}

window_fullscreen() {
    local fullscreen
    read -r _ _ _ _ _ fullscreen _ <<<"$(kwin_window)"
    echo "$fullscreen"
}

# The window's content area, from a picture of kwin's output.
window_picture() {
    local x y width height name
    name=$(basename "${1%.pgm}")
    read -r x y width height _ <<<"$(kwin_content "$name")"
    "$MAGICK" "$E2E_WORK/$name-output.ppm" -crop "${width}x$height+$x+$y" +repage \
        -colorspace Gray -depth 8 "$1"
}

window_close() {
    kwin_script "for (const w of workspace.windowList()) if (w.caption == 'Orvanel') w.closeWindow();" \
        >/dev/null
}

window_gone() {
    [ -z "$(kwin_window)" ]
}

keys_type() { wl_type "$@"; }
