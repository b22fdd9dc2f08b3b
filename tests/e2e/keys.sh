#!/usr/bin/env bash
# The camera keys and the mouse as a person sees them on screen: S stops the drift, K and L turn
# the view so the fountain slides right and left, Up and Down tilt it so the fountain slides up
# and down (a held key acting again on every repeat), and mouse motion and clicks change
# nothing. Usage: keys.sh ORVANEL
#
# The fountain is a small bright patch; measure.py gives its centre (cx, cy) and bounding box in
# the window's picture. One degree of turn moves it about 19 pixels in an 800x600 window. Its
# height (and so its top edge and centre, by a few pixels) changes with the frame rate, since
# particles move once per drawn frame: "unchanged" means the base and sides within 3 pixels
# and the centre within 4.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ $# -eq 1 ] || fail "usage: keys.sh ORVANEL"

# delta "A" "B" FIELD: B's FIELD minus A's.
delta() {
    calc "$(field "$2" "$3") - $(field "$1" "$3")"
}

start_and_stop_drift "$1"
poll 10 "the window to be 800x600" has_geometry "800 600 * *"
start=$(settled start)
note "after S at start: $start"

# --- S stops the drift. First the drift is made visible ('-' drifts backwards, away from the
# fountain, so it rises towards the horizon), then S, then two pictures 1.5 s apart.
xdotool key minus
moving=$(shot_until drifting "bottom <= $(field "$start" bottom) - 10")
note "drifting backwards after '-': $moving"
xdotool key s
first=$(settled stopped)
sleep 1.5  # the moment in which a drift of 6 units a second would move the fountain ~50 px
second=$(settled stopped-later)
note "after S: $first; 1.5 s later: $second"
check "($(delta "$first" "$second" bottom))^2 <= 4" \
    "after S the fountain's base moved from $(field "$first" bottom) to $(field "$second" bottom)"
# Only the base and the axis: the fountain's height still follows the frame rate.
check "($(delta "$first" "$second" cx))^2 <= 16" \
    "after S the fountain moved sideways: $first, then $second"

# --- K turns left, so the picture slides right; L turns right, the picture slides left.
cx0=$(field "$second" cx)
xdotool key k k k k k
turned=$(settled k5 "cx > $cx0 + 50")
note "five K: $turned (x $(delta "$second" "$turned" cx), y $(delta "$second" "$turned" cy))"
check "$(delta "$second" "$turned" cx) < 150" "five K moved the fountain too far right"
check "($(delta "$second" "$turned" cy))^2 < 100" "K moved the fountain up or down"

xdotool key l l l l l l l l l l
turned=$(settled l10 "cx < $cx0 - 50")
note "ten L: $turned (x $(calc "$(field "$turned" cx) - $cx0") from before the K presses)"
check "$(field "$turned" cx) > $cx0 - 150" "ten L after five K moved the fountain too far left"

xdotool key k k k k k
back=$(settled k5-again "(cx - $cx0)^2 < 25")
note "five K more: $back (back on the centre line)"

# --- Up tilts the view down, so the fountain slides up the screen; Down the other way.
cy0=$(field "$back" cy)
xdotool key Up
up1=$(settled up "cy < $cy0 - 8")
step=$(calc "$cy0 - $(field "$up1" cy)")
note "one Up: $up1 (up by $step px: one step)"
check "$step > 10 && $step < 30" "one Up moved the fountain up by $step px, not about 19"

xdotool key Down Down Down Down Down
down5=$(settled down5 "cy > $(field "$up1" cy) + 3 * $step")
steps=$(calc "($(field "$down5" cy) - $(field "$up1" cy)) / $step")
note "five Down: $down5 (down by $steps steps)"
check "$steps > 4 && $steps < 6.5" "five Down moved the fountain down by $steps steps, not 5"

# Held: one press, then after the X server's repeat delay a repeat every 40 ms or so.
xdotool keydown Up
sleep 0.8  # how long the key is held
xdotool keyup Up
held=$(settled held-up "cy < $(field "$down5" cy) - 2 * $step")
steps=$(calc "($(field "$down5" cy) - $(field "$held" cy)) / $step")
note "Up held 0.8 s: $held (up by $steps steps)"
check "$steps >= 3" "holding Up moved the fountain up by $steps steps: the repeats did nothing"

# --- The mouse does nothing: moves, clicks, a drag and the wheel over the window.
before=$(settled mouse-before)
xdotool mousemove --window "$win" 100 100 mousemove --window "$win" 700 500
xdotool click 1 click 3 click 2
xdotool mousedown 1 mousemove --window "$win" 200 400 mouseup 1
xdotool click 4 click 5
new_frame mouse-drawn "$(shot mouse-now)"
after=$(settled mouse-after)
note "before the mouse: $before; after: $after"
same_place "$before" "$after" 4 || fail "the mouse moved the fountain: $before, then $after"
for edge in left right bottom; do
    check "($(delta "$before" "$after" $edge))^2 <= 9" \
        "the mouse changed the fountain's $edge edge: $before, then $after"
done
note "PASS"
