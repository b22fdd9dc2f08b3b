# HiDPI: on an output scaled by 2 the framebuffer has twice the window's size in each direction;
# the picture fills it sharply (not drawn at the window's size and scaled up by the session), the
# fountain stays in proportion, and F12 fills the scaled output and comes back.
# shellcheck shell=bash
source "$E2E_DIR/scenarios/fullscreen.sh"  # in_proportion, toggle_fullscreen

# blocky NAME: the share of 2x2 pixel blocks, among those with a bright pixel, whose four pixels
# are all equal. A framebuffer of the window's own size that the session scales up by 2 gives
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

# The output scaled by 2 is half the screen in logical pixels; a 640x400 window there has a
# framebuffer of 1280x800, which the session's picture holds pixel for pixel.
scenario_scaled_output() {
    local m share screen_width screen_height
    read -r screen_width screen_height <<<"$SCREEN"
    open_program
    poll 30 "the window to be 800x600" has_geometry "800 600 * *"
    frame_fountain >/dev/null
    keys_type k k k k k k
    m=$(settled turned "cx > width / 2 + 60")
    reference=$(offsets "$m")
    note "800x600 after six K: $m; offsets (x y in heights) $reference"

    window_resize 640 400
    poll 30 "the session to make the window 640x400" has_geometry "640 400 * *"
    output_scale 2
    in_proportion scaled-640x400 1280 800
    shot scaled-sharpness >/dev/null
    share=$(blocky scaled-sharpness)
    note "share of uniform 2x2 blocks in the scaled picture: $share"
    check "$share < 0.5" "the picture is made of 2x2 blocks: the framebuffer is not twice the window"
    toggle_fullscreen $((screen_width / 2)) $((screen_height / 2)) "$screen_width" "$screen_height"
    close_program
}
