# F12 and resizing as a person sees them: F12 makes the window full screen, filling the screen
# from (0,0), F12 again brings back 800x600 (where it was, in sessions that tell a program its
# place), and after every change of size the picture fills the window with the fountain in
# proportion; the session resizing the window, wider and then taller than 4:3, too.
#
# Proportion is read from where the fountain sits: its offsets from the picture's centre (its
# centre across, its base down; see screenshot.py), in units of the picture's height, do not
# depend on the window's shape or pixel density when the viewport and projection follow the
# framebuffer (the vertical field of view is fixed). A stale projection stretches the horizontal
# offset by the change of aspect; a stale viewport moves the whole picture into a corner. The
# camera is first turned so the fountain is well right of the centre line, where a stretch shows.
# shellcheck shell=bash

# in_proportion LABEL PICTURE_WIDTH PICTURE_HEIGHT: a settled picture of that size shows the
# fountain where `reference` has it.
in_proportion() {
    local m
    m=$(settled "$1" "width == $2 && height == $3")
    note "$1: $m; offsets $(offsets "$m")"
    same_offsets "$1" "$reference" "$(offsets "$m")"
}

# toggle_fullscreen WIDTH HEIGHT PICTURE_WIDTH PICTURE_HEIGHT: F12 to full screen on a screen of
# WIDTH x HEIGHT (a picture of the other two, in pixels), then F12 back to the window it was.
toggle_fullscreen() {
    local width height x y place="* *" reason
    read -r width height x y <<<"$(window_geometry)"
    if reason=$(backend_supports window_position); then
        place="$x $y"
    else
        note "the window's place is not checked: $reason"
    fi
    keys_type F12
    poll 30 "F12 to make the window full screen" is_fullscreen 1
    poll 30 "the full screen window to be ${1}x$2 at (0,0)" has_geometry "$1 $2 0 0"
    in_proportion "full-${1}x$2" "$3" "$4"
    keys_type F12
    poll 30 "F12 again to leave full screen" is_fullscreen 0
    poll 30 "F12 again to bring back ${width}x$height at ($place)" \
        has_geometry "$width $height $place"
    in_proportion "windowed-${width}x$height" "$(calc "$3 * $width / $1")" "$(calc "$4 * $height / $2")"
}

scenario_fullscreen() {
    local screen_width screen_height m w h
    read -r screen_width screen_height <<<"$SCREEN"
    open_program
    poll 30 "the window to be 800x600" has_geometry "800 600 * *"
    note "windowed: $(window_geometry)"
    frame_fountain >/dev/null
    keys_type k k k k k k
    m=$(settled turned "cx > width / 2 + 60")
    reference=$(offsets "$m")
    note "800x600 after six K: $m; offsets (x y in heights) $reference"

    toggle_fullscreen "$screen_width" "$screen_height" "$screen_width" "$screen_height"

    # Resized by the session, wider and then taller than 4:3.
    for size in "1200 450" "500 700"; do
        read -r w h <<<"$size"
        window_resize "$w" "$h"
        poll 30 "the session to make the window ${w}x$h" has_geometry "$w $h * *"
        in_proportion "resized-${w}x$h" "$w" "$h"
    done
    close_program
}
