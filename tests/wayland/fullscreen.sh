#!/usr/bin/env bash
# F12 and resizing natively on Wayland: F12 makes the window full screen on the 1920x1080 output,
# F12 again brings back 800x600 (Wayland tells a client nothing of its position: GLFW reports 0,0
# for it and the compositor places the window again), and after every change of size the fountain
# stays in proportion; also on the output scaled by 2, where the framebuffer has twice the
# window's size. Usage: fullscreen.sh ORVANEL
#
# Proportion is read as in ../e2e/fullscreen.sh: the fountain's offsets from the picture's centre
# (see screenshot.py), in units of the picture's height, does not depend on the window's shape or scale when the
# viewport and projection follow the framebuffer. The camera is first turned so the fountain is
# well right of the centre line, where a stretch shows.
set -euo pipefail
source "$(dirname "$0")/session.sh"
[ $# -eq 1 ] || fail "usage: fullscreen.sh ORVANEL"
need_wayland "$1"
unset DISPLAY

# in_proportion LABEL PICTURE_WIDTH PICTURE_HEIGHT: a settled picture of that size shows the
# fountain where the reference has it.
in_proportion() {
    local m
    m=$(settled "$1" "width == $2 && height == $3")
    note "$1: $m; offsets $(offsets "$m")"
    same_offsets "$1" "$reference" "$(offsets "$m")"
}

# blocky NAME: the share of 2x2 pixel blocks, among those with a bright pixel, whose four pixels
# are all equal. A framebuffer of the window's own size that the compositor scales up by 2 gives
# only such blocks; one of twice the size draws the sprites' soft edges in single pixels.
blocky() {
    "$PYTHON" - "$E2E_DIR" "$E2E_WORK/$1.pgm" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import screenshot
picture = screenshot.read_pnm(sys.argv[2])
width, height, data = picture.width, picture.height, picture.pixels
same = bright = 0
for y in range(0, height - 1, 2):
    for x in range(0, width - 1, 2):
        a, b = data[y * width + x], data[y * width + x + 1]
        c, d = data[(y + 1) * width + x], data[(y + 1) * width + x + 1]
        if max(a, b, c, d) >= screenshot.THRESHOLD:
            bright += 1
            same += a == b == c == d
print("%.2f" % (same / bright if bright else 1))
PY
}

start_session "$1"
poll 30 "the window to be 800x600" has_geometry "800 600 * *"
read -r _ _ x0 y0 <<<"$(geometry)"
note "windowed: 800x600 at ($x0,$y0)"
frame_fountain >/dev/null

type_keys k k k k k k
m=$(settled turned "cx > width / 2 + 60")
reference=$(offsets "$m")
note "800x600 after six K: $m; offsets (x y in heights) $reference"

type_keys F12
poll 30 "F12 to make the window full screen, 1920x1080 at (0,0)" is_fullscreen 1
poll 30 "the full screen window to be 1920x1080 at (0,0)" has_geometry "1920 1080 0 0"
in_proportion full 1920 1080

type_keys F12
poll 30 "F12 again to leave full screen" is_fullscreen 0
poll 30 "F12 again to bring back 800x600" has_geometry "800 600 * *"
note "after F12 again: $(geometry) (placed by sway; it was at ($x0,$y0))"
in_proportion windowed 800 600

# Resized by the compositor, wider and then taller than 4:3.
for size in "1200 450" "500 700"; do
    read -r w h <<<"$size"
    swaymsg "[con_id=$win] resize set width $w px height $h px" >/dev/null
    poll 30 "sway to make the window ${w}x$h" has_geometry "$w $h * *"
    in_proportion "resized-${w}x$h" "$w" "$h"
done

# HiDPI: the output scaled by 2 is 960x540 in logical pixels; a 640x400 window there has a
# framebuffer of 1280x800, which grim captures pixel for pixel.
swaymsg "[con_id=$win] resize set width 640 px height 400 px" >/dev/null
poll 30 "sway to make the window 640x400" has_geometry "640 400 * *"
swaymsg output HEADLESS-1 scale 2 >/dev/null
swaymsg "[con_id=$win] move position center" >/dev/null  # back inside the smaller output
poll 30 "the window to be 640x400 inside the scaled output" has_geometry "640 400 160 70"
in_proportion scaled-640x400 1280 800
shot scaled-sharpness >/dev/null
share=$(blocky scaled-sharpness)
note "share of uniform 2x2 blocks in the scaled picture: $share"
check "$share < 0.5" "the picture is made of 2x2 blocks: the framebuffer is not twice the window"

type_keys F12
poll 30 "F12 to make the window full screen on the scaled output" is_fullscreen 1
poll 30 "the full screen window to be 960x540 at (0,0)" has_geometry "960 540 0 0"
in_proportion scaled-full 1920 1080
type_keys F12
poll 30 "F12 again to leave full screen on the scaled output" is_fullscreen 0
poll 30 "F12 again to bring back 640x400" has_geometry "640 400 * *"
in_proportion scaled-windowed 1280 800
no_stderr  # nothing so far, the full screen switches and scale changes included
note "PASS"
