# The camera keys as a person sees them on screen, written once for X11 and Wayland: sourced by
# keys.sh here and in ../wayland after their own library, which give `press KEY...` and
# `hold_key KEY PRESSES` for their session. S stops the drift, K and L turn the view so the
# fountain slides right and left, Up and Down tilt it so the fountain slides up and down, and a
# held Right acts again on every repeat, rolling the picture round its centre.
#
# The fountain is a small bright patch; screenshot.py gives its centre (cx, cy) and bounding box
# in the window's picture. One degree of turn moves it about 19 pixels in an 800x600 window. Its
# height (and so its top edge and centre, by a few pixels) changes with the frame rate, since
# particles move once per drawn frame: "unchanged" means the base and sides within 3 pixels and
# the centre within 4.
# shellcheck shell=bash

# delta "A" "B" FIELD: B's FIELD minus A's.
delta() {
    calc "$(field "$2" "$3") - $(field "$1" "$3")"
}

# key_scenario "START": runs the whole scenario from START, the settled picture of an 800x600
# window whose camera stands still looking at the fountain.
key_scenario() {
    local start=$1 moving first second cx0 turned back cy0 up1 step down5 steps received rolled turn

    # --- S stops the drift. First the drift is made visible ('-' drifts backwards, away from
    # the fountain, so it rises towards the horizon), then S, then two pictures 1.5 s apart.
    press minus
    moving=$(shot_until drifting "bottom <= $(field "$start" bottom) - 10")
    note "drifting backwards after '-': $moving"
    press s
    first=$(settled stopped)
    sleep 1.5  # the time in which a drift of 6 units a second would move the fountain ~50 px
    second=$(settled stopped-later)
    note "after S: $first; 1.5 s later: $second"
    check "($(delta "$first" "$second" bottom))^2 <= 4" \
        "after S the fountain's base moved from $(field "$first" bottom) to $(field "$second" bottom)"
    # Only the base and the axis: the fountain's height still follows the frame rate.
    check "($(delta "$first" "$second" cx))^2 <= 16" \
        "after S the fountain moved sideways: $first, then $second"

    # --- K turns left, so the picture slides right; L turns right, the picture slides left.
    cx0=$(field "$second" cx)
    press k k k k k
    turned=$(settled k5 "cx > $cx0 + 50")
    note "five K: $turned (x $(delta "$second" "$turned" cx), y $(delta "$second" "$turned" cy))"
    check "$(delta "$second" "$turned" cx) < 150" "five K moved the fountain too far right"
    check "($(delta "$second" "$turned" cy))^2 < 100" "K moved the fountain up or down"

    press l l l l l l l l l l
    turned=$(settled l10 "cx < $cx0 - 50")
    note "ten L: $turned (x $(calc "$(field "$turned" cx) - $cx0") from before the K presses)"
    check "$(field "$turned" cx) > $cx0 - 150" "ten L after five K moved the fountain too far left"

    press k k k k k
    back=$(settled k5-again "(cx - $cx0)^2 < 25")
    note "five K more: $back (back on the centre line)"

    # --- Up tilts the view down, so the fountain slides up the picture; Down the other way.
    cy0=$(field "$back" cy)
    press Up
    up1=$(settled up "cy < $cy0 - 8")
    step=$(calc "$cy0 - $(field "$up1" cy)")
    note "one Up: $up1 (up by $step px: one step)"
    check "$step > 10 && $step < 30" "one Up moved the fountain up by $step px, not about 19"

    press Down Down Down Down Down
    down5=$(settled down5 "cy > $(field "$up1" cy) + 3 * $step")
    steps=$(calc "($(field "$down5" cy) - $(field "$up1" cy)) / $step")
    note "five Down: $down5 (down by $steps steps)"
    check "$steps > 4 && $steps < 6.5" "five Down moved the fountain down by $steps steps, not 5"

    # --- Held, a key acts again on every repeat. Right rolls the camera to its right, so the
    # picture turns counter-clockwise about its centre by a degree a press: the fountain, below
    # the centre, swings round it to the right, and stays in the picture however many repeats
    # arrive. Twenty presses can only come from repeats; each must act once. The fountain's centre
    # jitters by a few pixels, a degree or so at its distance from the picture's centre.
    received=$(hold_key Right 20)
    rolled=$(settled rolled "(cx - $(field "$down5" cx))^2 + (cy - $(field "$down5" cy))^2 > 400")
    turn=$(calc "$(angle "$rolled") - $(angle "$down5")")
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
