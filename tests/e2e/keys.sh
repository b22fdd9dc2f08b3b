#!/usr/bin/env bash
# The camera keys and the mouse as a person sees them on screen: the key scenario shared with the
# Wayland test (key_scenario.sh: S, K and L, Up and Down, a held key), then mouse motion and
# clicks, which change nothing. Usage: keys.sh ORVANEL
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/key_scenario.sh"
[ $# -eq 1 ] || fail "usage: keys.sh ORVANEL"

start_and_stop_drift "$1"
poll 30 "the window to be 800x600" has_geometry "800 600 * *"
start=$(frame_fountain)
note "after S at start: $start"
key_scenario "$start"

# --- The mouse does nothing: moves, clicks, a drag and the wheel over the window.
before=$(settled mouse-before)
xdotool mousemove --window "$win" 100 100 mousemove --window "$win" 700 500
xdotool click 1 click 3 click 2
xdotool mousedown 1 mousemove --window "$win" 200 400 mouseup 1
xdotool click 4 click 5
after=$(settled mouse-after)
note "before the mouse: $before; after: $after"
# The fountain's place as its offsets measure it: its horizontal centre and its base, which every
# camera command moves (a turn the centre, a tilt the base, a roll both, the fountain standing off
# the view's centre). Its vertical centre and its other edges are left out: the fountain's height
# and spread follow the frame rate, and the frame after a stall runs many ticks at once, which
# reshapes the fountain for a particle's lifetime while the camera stands still (seen: 5 px on
# the centre, 4 px on the left edge, none on the base).
check "$(field "$after" count) > 0" "no fountain after the mouse: $after"
check "($(delta "$before" "$after" cx))^2 <= 16" "the mouse moved the fountain: $before, then $after"
check "($(delta "$before" "$after" bottom))^2 <= 9" \
    "the mouse moved the fountain's base: $before, then $after"
note "PASS"
