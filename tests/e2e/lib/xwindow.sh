# The window half of the contract (see harness.sh) for the backends whose program shows an X11
# window (sourced by backends/x11.sh after lib/xserver.sh): the window is
# found, typed into, shot, resized and closed through xdotool, xprop, xev, wmctrl and
# ImageMagick's import. Each backend adds the session, the program and the window's identity.
# shellcheck shell=bash

# window_shown: sets `win` to the visible window named exactly "Orvanel".
window_shown() {
    win=$(xdotool search --onlyvisible --name '^Orvanel$' 2>/dev/null | head -n 1) || true
    [ -n "$win" ]
}

window_gone() {
    ! xdotool search --name '^Orvanel$' >/dev/null 2>&1
}

window_focus() {
    xdotool windowfocus --sync "$win"
}

x_title() {
    xdotool getwindowname "$win"
}

# window_geometry: "WIDTH HEIGHT X Y" of the window as xdotool sees it.
window_geometry() {
    # shellcheck disable=SC2034  # set by the eval; only four are printed
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$win")"
    echo "$WIDTH $HEIGHT $X $Y"
}

# window_fullscreen: 1 when the window manager holds the window full screen (_NET_WM_STATE).
window_fullscreen() {
    if xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; then
        echo 1
    else
        echo 0
    fi
}

window_picture() {
    import -window "$win" -colorspace Gray -depth 8 "$1"
}

window_resize() {
    xdotool windowsize "$win" "$1" "$2"
}

window_close() {
    wmctrl -i -c "$win"
}

keys_type() {
    xdotool key "$@"
}

# key_hold KEY PRESSES: holds KEY down until the window has received PRESSES presses of it (the
# press, then the X server's repeats after its delay), lets go, and prints how many it received
# in all. xev counts them on the window: a busy server sends its repeats late, so the count, not
# a time, decides how long the key is held, and a busy script lets go late, so the count goes on
# until a Shift tapped after the release has arrived behind the last repeat. Fails after 30 s.
key_hold() {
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

# mouse_play: moves, clicks, a drag and the wheel over the window.
mouse_play() {
    xdotool mousemove --window "$win" 100 100 mousemove --window "$win" 700 500
    xdotool click 1 click 3 click 2
    xdotool mousedown 1 mousemove --window "$win" 200 400 mouseup 1
    xdotool click 4 click 5
}
