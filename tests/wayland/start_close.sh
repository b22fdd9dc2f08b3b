#!/usr/bin/env bash
# Start and close natively on Wayland: a window titled "Orvanel" of 800 x 600 appears in sway
# with the desktop entry's id as its app id, shows the fountain once S has stopped the camera,
# and a close request from the compositor ends orvanel with status 0 and nothing on standard
# error. With "x11-too", DISPLAY also names an X server (as in a desktop session with
# XWayland), and GLFW must still choose Wayland.
# Usage: start_close.sh ORVANEL [x11-too]
set -euo pipefail
source "$(dirname "$0")/session.sh"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    fail "usage: start_close.sh ORVANEL [x11-too]"
fi
need_wayland "$1"

if [ "${2:-}" = x11-too ]; then
    start_display  # lib.sh's Xvfb; no window manager: a window there would stay unseen by sway
    note "DISPLAY is $DISPLAY"
else
    unset DISPLAY
fi
started=$(date +%s%N)
start_sway
start_keyboard
start_app "$1"
poll 60 "a window of orvanel in sway's tree (on Wayland)" window_shown
note "window shown after $((($(date +%s%N) - started) / 1000000)) ms from starting sway"

read -r _ width height x y fullscreen app_id title <<<"$(window_line)"
note "title \"$title\", app_id $app_id, ${width}x$height at ($x,$y), fullscreen $fullscreen"
[ "$title" = Orvanel ] || fail "the window is titled \"$title\", not \"Orvanel\""
# A desktop ties a Wayland window to the entry whose file name is its app id.
[ "$app_id" = org.orvanel.Orvanel ] || fail "the window's app id is $app_id, not org.orvanel.Orvanel"
[ "$fullscreen" = 0 ] || fail "the window starts in full screen"
poll 30 "the window to be 800x600" has_geometry "800 600 * *"

# The camera looks along -z and stands still: the fountain is on the vertical centre line,
# below the centre, and small. Garbage (an unset framebuffer, a stretched or broken draw) would
# light pixels elsewhere.
m=$(frame_fountain)
note "picture (width height count cx cy left top right bottom): $m"
check_start_picture "$m"

close_started=$(date +%s%N)
swaymsg '[title="^Orvanel$"] kill' >/dev/null
wait_exit 10
note "closed by sway: exit status $app_status after $((($(date +%s%N) - close_started) / 1000000)) ms"
[ "$app_status" -eq 0 ] || fail "orvanel ended with status $app_status after a close request"
no_stderr
tree=$(swaymsg -t get_tree)
if grep -q '"name": "Orvanel"' <<<"$tree"; then
    fail "a window named Orvanel is still in sway's tree after orvanel ended"
fi
note "PASS"
