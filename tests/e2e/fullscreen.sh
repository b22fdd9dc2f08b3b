#!/usr/bin/env bash
# F12 and window resizing as a person sees them: F12 fills the 1920x1080 screen from (0,0), F12
# again brings back 800x600 where the window was, and after any size change the picture fills
# the window with the fountain in proportion. Usage: fullscreen.sh ORVANEL
#
# Proportion is read from where the fountain sits: its offsets from the picture's centre (its
# centre across, its base down; see screenshot.py), in units of the picture's height, do not
# depend on the window's shape when the projection follows the size (the vertical field of view
# is fixed). A stale projection stretches the
# horizontal offset by the change of aspect; a stale viewport moves the whole picture into a
# corner. The camera is first turned so the fountain is well right of the centre line, where a
# stretch shows.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ $# -eq 1 ] || fail "usage: fullscreen.sh ORVANEL"

start_and_stop_drift "$1"
poll 30 "the window to be 800x600" has_geometry "800 600 * *"
read -r _ _ x0 y0 <<<"$(geometry)"
note "windowed: 800x600 at ($x0,$y0)"
frame_fountain >/dev/null

xdotool key k k k k k k
m=$(settled turned "cx > width / 2 + 60")
reference=$(offsets "$m")
note "800x600 after six K: $m; offsets (x y in heights) $reference"

xdotool key F12
poll 30 "F12 to make the window 1920x1080 at (0,0)" has_geometry "1920 1080 0 0"
note "after F12: $(geometry)"
m=$(settled full "width == 1920 && height == 1080")
note "full screen: $m; offsets $(offsets "$m")"
same_offsets "full screen" "$reference" "$(offsets "$m")"

xdotool key F12
poll 30 "F12 again to bring back 800x600 at ($x0,$y0)" has_geometry "800 600 $x0 $y0"
note "after F12 again: $(geometry)"
m=$(settled windowed "width == 800 && height == 600")
note "windowed again: $m; offsets $(offsets "$m")"
same_offsets "back from full screen" "$reference" "$(offsets "$m")"

# Resized by the window manager, wider and then taller than 4:3.
for size in "1200 450" "500 700"; do
    read -r w h <<<"$size"
    xdotool windowsize "$win" "$w" "$h"
    poll 30 "the window manager to make the window ${w}x$h" has_geometry "$w $h * *"
    m=$(settled "resized-${w}x$h" "width == $w && height == $h")
    note "resized to ${w}x$h: $m; offsets $(offsets "$m")"
    same_offsets "${w}x$h" "$reference" "$(offsets "$m")"
done
note "PASS"
