# The camera keys as a person sees them on screen, written once for X11 and Wayland: sourced by
# keys.sh here and in ../wayland after their own library, which give `press KEY...` and
# `hold_key KEY PRESSES` for their session. S stops the drift, K and L turn the view so the
# fountain slides right and left, Up and Down tilt it so the fountain slides up and down, and a
# held key acts again on every repeat.
#
# The fountain is a small bright patch; measure.py gives its centre (cx, cy) and bounding box in
# the window's picture. One degree of turn moves it about 19 pixels in an 800x600 window. Its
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
    local start=$1 moving first second cx0 turned back cy0 up1 step down5 received held steps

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

    # Held: the press, then a repeat after the delay, and more at the repeat rate. Four presses
    # in all can only come from repeats; each must act once. A degree moves the fountain a little
    # further the further it is from the centre, and the one step measured above carries a few
    # pixels of the fountain's own jitter: a quarter either way, where a repeat that did nothing or
    # acted twice would be off by half or more.
    received=$(hold_key Up 4)
    held=$(settled held-up "cy < $(field "$down5" cy) - 2 * $step")
    steps=$(calc "($(field "$down5" cy) - $(field "$held" cy)) / $step")
    if [ -n "$received" ]; then
        note "Up held for $received presses: $held (up by $steps steps)"
        check "$received >= 4 && $steps > $received * 0.75 && $steps < $received * 1.25" \
            "holding Up for $received presses moved the fountain up by $steps steps"
    else
        note "Up held: $held (up by $steps steps)"
        check "$steps >= 3" "holding Up moved the fountain up by $steps steps: the repeats did nothing"
    fi
}
