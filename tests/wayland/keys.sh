#!/usr/bin/env bash
# The camera keys natively on Wayland, typed through the compositor's virtual keyboard: S stops
# the drift, K and L turn the view so the fountain slides right and left, Up and Down tilt it so
# the fountain slides up and down, and a held key acts again on every repeat, which on Wayland
# GLFW itself times from the compositor's delay and rate. Usage: keys.sh ORVANEL
#
# Read as in ../e2e/keys.sh: one degree of turn moves the fountain about 19 pixels in an 800x600
# window; its height, and so its centre by a few pixels, follows the frame rate.
set -euo pipefail
source "$(dirname "$0")/session.sh"
[ $# -eq 1 ] || fail "usage: keys.sh ORVANEL"
need_wayland "$1"
unset DISPLAY

# delta "A" "B" FIELD: B's FIELD minus A's.
delta() {
    calc "$(field "$2" "$3") - $(field "$1" "$3")"
}

start_session "$1"
poll 10 "the window to be 800x600" has_geometry "800 600 * *"
start=$(frame_fountain)
note "stopped: $start"

# --- S stops the drift: drifting backwards lifts the fountain, then S holds it for 1.5 s.
type_keys minus
moving=$(shot_until drifting "bottom <= $(field "$start" bottom) - 10")
note "drifting backwards after '-': $moving"
type_keys s
first=$(settled stopped)
sleep 1.5  # the moment in which a drift of 6 units a second would move the fountain visibly
second=$(settled stopped-later)
note "after S: $first; 1.5 s later: $second"
check "($(delta "$first" "$second" bottom))^2 <= 4" \
    "after S the fountain's base moved from $(field "$first" bottom) to $(field "$second" bottom)"
check "($(delta "$first" "$second" cx))^2 <= 16" \
    "after S the fountain moved sideways: $first, then $second"

# --- K turns left, so the picture slides right; L turns right, the picture slides left.
cx0=$(field "$second" cx)
type_keys k k k k k
turned=$(settled k5 "cx > $cx0 + 50")
note "five K: $turned (x $(delta "$second" "$turned" cx), y $(delta "$second" "$turned" cy))"
check "$(delta "$second" "$turned" cx) < 150" "five K moved the fountain too far right"
check "($(delta "$second" "$turned" cy))^2 < 100" "K moved the fountain up or down"

type_keys l l l l l l l l l l
turned=$(settled l10 "cx < $cx0 - 50")
note "ten L: $turned (x $(calc "$(field "$turned" cx) - $cx0") from before the K presses)"
check "$(field "$turned" cx) > $cx0 - 150" "ten L after five K moved the fountain too far left"

type_keys k k k k k
back=$(settled k5-again "(cx - $cx0)^2 < 25")
note "five K more: $back (back on the centre line)"

# --- Up tilts the view down, so the fountain slides up the picture; Down the other way.
cy0=$(field "$back" cy)
type_keys Up
up1=$(settled up "cy < $cy0 - 8")
step=$(calc "$cy0 - $(field "$up1" cy)")
note "one Up: $up1 (up by $step px: one step)"
check "$step > 10 && $step < 30" "one Up moved the fountain up by $step px, not about 19"

type_keys Down Down Down Down Down
down5=$(settled down5 "cy > $(field "$up1" cy) + 3 * $step")
steps=$(calc "($(field "$down5" cy) - $(field "$up1" cy)) / $step")
note "five Down: $down5 (down by $steps steps)"
check "$steps > 4 && $steps < 6.5" "five Down moved the fountain down by $steps steps, not 5"

# Held: one press, then after sway's repeat delay (600 ms) a repeat every 40 ms (25 a second).
# Only the repeats can move the fountain by more than one step.
type_keys Up:1.2
held=$(settled held-up "cy < $(field "$down5" cy) - 2 * $step")
steps=$(calc "($(field "$down5" cy) - $(field "$held" cy)) / $step")
note "Up held 1.2 s: $held (up by $steps steps)"
check "$steps >= 3" "holding Up moved the fountain up by $steps steps: the repeats did nothing"
no_stderr  # nothing so far, with every key
note "PASS"
