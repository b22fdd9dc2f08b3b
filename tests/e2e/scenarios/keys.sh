# The camera keys as a person sees them on screen: S stops the drift, K and L turn the view so
# the fountain slides right and left, Up and Down tilt it so the fountain slides up and down,
# and a held Right acts again on every repeat, rolling the picture round its centre. Where the
# session has a mouse to move, moves, clicks, a drag and the wheel then change nothing.
#
# The fountain is a small bright patch; screenshot.py gives its centre (cx, cy) and bounding box
# in the window's picture. One degree of turn moves it about 19 pixels in an 800x600 window. Its
# height (and so its top edge and centre, by a few pixels) changes with the frame rate, since
# particles move once per drawn frame: "unchanged" means the base and sides within 3 pixels and
# the centre within 4.
# shellcheck shell=bash

scenario_keys() {
    local start
    open_program
    poll 30 "the window to be 800x600" has_geometry "800 600 * *"
    start=$(frame_fountain)
    note "after S at start: $start"
    keys_stop_drift "$start"
    keys_turn_and_tilt
    keys_hold
    if reason=$(backend_supports mouse); then
        keys_mouse_does_nothing
    else
        note "the mouse is left out: $reason"
    fi
    close_program
}

# keys_stop_drift "START": first the drift is made visible ('-' drifts backwards, away from the
# fountain, so it rises towards the horizon), then S, then two pictures 1.5 s apart.
keys_stop_drift() {
    local moving first
    keys_type minus
    moving=$(shot_until drifting "bottom <= $(field "$1" bottom) - 10")
    note "drifting backwards after '-': $moving"
    keys_type s
    first=$(settled stopped)
    sleep 1.5  # the time in which a drift of 6 units a second would move the fountain ~50 px
    stopped=$(settled stopped-later)
    note "after S: $first; 1.5 s later: $stopped"
    check "($(delta "$first" "$stopped" bottom))^2 <= 4" \
        "after S the fountain's base moved from $(field "$first" bottom) to $(field "$stopped" bottom)"
    # Only the base and the axis: the fountain's height still follows the frame rate.
    check "($(delta "$first" "$stopped" cx))^2 <= 16" \
        "after S the fountain moved sideways: $first, then $stopped"
}

# keys_turn_and_tilt: from `stopped`, K turns left, so the picture slides right; L turns right,
# the picture slides left; Up tilts the view down, so the fountain slides up; Down the other way.
keys_turn_and_tilt() {
    local cx0 turned back base0 up1 step steps
    cx0=$(field "$stopped" cx)
    keys_type k k k k k
    turned=$(settled k5 "cx > $cx0 + 50")
    note "five K: $turned (x $(delta "$stopped" "$turned" cx), y $(delta "$stopped" "$turned" cy))"
    check "$(delta "$stopped" "$turned" cx) < 150" "five K moved the fountain too far right"
    check "($(delta "$stopped" "$turned" cy))^2 < 100" "K moved the fountain up or down"

    keys_type l l l l l l l l l l
    turned=$(settled l10 "cx < $cx0 - 50")
    note "ten L: $turned (x $(calc "$(field "$turned" cx) - $cx0") from before the K presses)"
    check "$(field "$turned" cx) > $cx0 - 150" "ten L after five K moved the fountain too far left"

    keys_type k k k k k
    back=$(settled k5-again "(cx - $cx0)^2 < 25")
    note "five K more: $back (back on the centre line)"

    # Tilting is measured at the fountain's base, its lowest bright row: the spray above it
    # thins and thickens from frame to frame, which moves its centre by several pixels.
    base0=$(field "$back" bottom)
    keys_type Up
    up1=$(settled up "bottom < $base0 - 8")
    step=$(calc "$base0 - $(field "$up1" bottom)")
    note "one Up: $up1 (up by $step px: one step)"
    check "$step > 10 && $step < 30" "one Up moved the fountain up by $step px, not about 19"

    keys_type Down Down Down Down Down
    tilted=$(settled down5 "bottom > $(field "$up1" bottom) + 3 * $step")
    steps=$(calc "($(field "$tilted" bottom) - $(field "$up1" bottom)) / $step")
    note "five Down: $tilted (down by $steps steps)"
    check "$steps > 4 && $steps < 6.5" "five Down moved the fountain down by $steps steps, not 5"
}

# keys_hold: held, a key acts again on every repeat. Right rolls the camera to its right, so the
# picture turns counter-clockwise about its centre by a degree a press: the fountain, below the
# centre, swings round it to the right, and stays in the picture however many repeats arrive.
# Twenty presses can only come from repeats; each must act once. The fountain's centre jitters
# by a few pixels, a degree or so at its distance from the picture's centre.
keys_hold() {
    local received rolled turn
    received=$(key_hold Right 20)
    rolled=$(settled rolled "(cx - $(field "$tilted" cx))^2 + (cy - $(field "$tilted" cy))^2 > 400")
    turn=$(calc "$(angle "$rolled") - $(angle "$tilted")")
    if [ -n "$received" ]; then
        note "Right held for $received presses: $rolled (turned $turn degrees)"
        check "$received >= 20 && ($turn - $received)^2 <= (2 + $received / 20)^2" \
            "holding Right for $received presses turned the picture by $turn degrees"
    else
        note "Right held: $rolled (turned $turn degrees)"
        check "$turn >= 3 && $turn < 180" \
            "holding Right turned the picture by $turn degrees: the repeats did nothing"
    fi
}

# keys_mouse_does_nothing: moves, clicks, a drag and the wheel over the window. The fountain's
# place as its offsets measure it: its horizontal centre and its base, which every camera command
# moves (a turn the centre, a tilt the base, a roll both, the fountain standing off the view's
# centre). Its vertical centre and its other edges are left out: the fountain's height and spread
# follow the frame rate, and the frame after a stall runs many ticks at once, which reshapes the
# fountain for a particle's lifetime while the camera stands still (seen: 5 px on the centre, 4 px
# on the left edge, none on the base).
keys_mouse_does_nothing() {
    local before after
    before=$(settled mouse-before)
    mouse_play
    after=$(settled mouse-after)
    note "before the mouse: $before; after: $after"
    check "$(field "$after" count) > 0" "no fountain after the mouse: $after"
    check "($(delta "$before" "$after" cx))^2 <= 16" "the mouse moved the fountain: $before, then $after"
    check "($(delta "$before" "$after" bottom))^2 <= 9" \
        "the mouse moved the fountain's base: $before, then $after"
}
