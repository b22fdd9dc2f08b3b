#!/usr/bin/env bash
# Start and close as a person sees them: a window titled "Orvanel" of 800 x 600 appears showing
# the fountain below the centre of the view, tied to the desktop entry by its class and carrying
# the embedded icon, and closing it through the window manager ends orvanel with status 0,
# nothing on stderr and no window left. Usage: start_close.sh ORVANEL
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ $# -eq 1 ] || fail "usage: start_close.sh ORVANEL"

start_display
start_wm
started=$(date +%s%N)
start_app "$1"
find_window
note "window $win shown after $((($(date +%s%N) - started) / 1000000)) ms"
# The camera drifts 6 units a second from the first tick and passes over the fountain within
# about five seconds; S, sent at once, usually stops it where it starts.
xdotool windowfocus --sync "$win"
xdotool key s

title=$(xdotool getwindowname "$win")
[ "$title" = Orvanel ] || fail "the window is titled \"$title\", not \"Orvanel\""
poll 30 "the window to be 800x600" has_geometry "800 600 * *"
note "geometry (width height x y): $(geometry)"

# A desktop matches the window to its entry by the class in WM_CLASS ("instance", "class").
source_dir=$E2E_DIR/../..
entry_class=$(sed -n 's/^StartupWMClass=//p' "$source_dir/packaging/org.orvanel.Orvanel.desktop")
wm_class=$(xprop -id "$win" WM_CLASS)
note "$wm_class; the desktop entry's StartupWMClass is $entry_class"
[[ "$wm_class" == *", \"$entry_class\"" ]] ||
    fail "the window's class does not match the desktop entry's StartupWMClass $entry_class"
# The icon is the embedded picture, pixel for pixel: read back from the window, and decoded from
# the file by ImageMagick.
xprop -id "$win" -notype 32c _NET_WM_ICON >"$E2E_WORK/icon.txt"
"$(command -v magick || command -v convert)" "$source_dir/resources/icon.png" -depth 8 \
    rgba:"$E2E_WORK/icon.rgba"
icon=$("$PYTHON" "$E2E_DIR/icon.py" "$E2E_WORK/icon.txt" "$E2E_WORK/icon.rgba") ||
    fail "the window's icon is not resources/icon.png"
note "window icon: $icon"

# The camera stands 5 above the fountain and behind it, looking along -z (where S stopped it, or
# drifted back from there when the start was slow): the fountain is on the vertical centre line,
# below the centre. Black (nothing drawn) or garbage (an unset framebuffer, a stretched or broken
# draw, lit pixels elsewhere) fails.
m=$(frame_fountain)
note "picture (width height count cx cy left top right bottom digest): $m"
check "$(field "$m" count) >= 200" "only $(field "$m" count) bright pixels: no fountain drawn"
check_start_picture "$m"

close_started=$(date +%s%N)
wmctrl -c Orvanel
wait_exit 10
note "closed by the window manager: exit status $app_status after" \
    "$((($(date +%s%N) - close_started) / 1000000)) ms"
[ "$app_status" -eq 0 ] || fail "orvanel ended with status $app_status after a close request"
[ ! -s "$E2E_WORK/app.err" ] || fail "orvanel wrote to stderr: $(cat "$E2E_WORK/app.err")"
if xdotool search --name '^Orvanel$' >/dev/null 2>&1; then
    fail "a window named Orvanel is still there after orvanel ended"
fi
note "PASS"
