# Shared by the end-to-end scripts in this folder (sourced, not run): a private Xvfb and openbox
# with a runtime folder of their own, starting orvanel and finding its window, keys, polling with
# a time bound, screenshots measured by screenshot.py and counted as proof only when orvanel drew
# them after what the script did, and cleanup of everything started here on every exit path.
# shellcheck shell=bash
set -euo pipefail
# A failure inside $(...) ends the script too: the measurements are taken in command substitutions.
shopt -s inherit_errexit

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e.XXXXXX")
E2E_NAME=$(basename "$0" .sh)
xvfb_pid=""
wm_pid=""
app_pid=""
app_status=""
win=""

fail() {
    echo "$E2E_NAME: FAIL: $*" >&2
    exit 1
}

note() {
    echo "$E2E_NAME: $*"
}

# Ends what this script started, newest first. The work folder (screenshots, logs) is kept when
# the script fails, or when E2E_KEEP is set, so the pictures can be looked at.
cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    local pid
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ "$status" -eq 0 ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_WORK"
    else
        echo "$E2E_NAME: screenshots (grey PGM) and logs kept in $E2E_WORK" >&2
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Every tool these scripts use is one the test command installs (scripts/setup.sh): a missing one
# is a broken machine, and the test fails saying which, rather than passing or being skipped.
for tool in Xvfb xdpyinfo xev xprop openbox wmctrl xdotool import timeout; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
# Debian's own interpreter when there is one: a version manager's shim can take seconds to start.
PYTHON=$(command -v /usr/bin/python3 || command -v python3) ||
    fail "python3 is not installed (scripts/setup.sh installs it); it measures the screenshots"

# What a desktop session provides and a root shell or CI may not: a private runtime folder. GLFW
# may try Wayland first, and libwayland writes a line of its own on stderr without one; the
# scripts insist on what orvanel alone writes there.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="$E2E_WORK/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi

# poll SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails naming WHAT
# once SECONDS have passed.
poll() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after $limit s waiting for $what"
        sleep 0.1
    done
}

# run_to_failure LIMIT COMMAND...: runs COMMAND, a start-up of orvanel's that must fail cleanly,
# with its output in app.out and app.err, and notes how it ended. It must end by itself (timeout's
# 124 means a hang, 128 and up a signal: a crash), with status 1, within LIMIT seconds, and with
# exactly one line on standard error; what that line says is the caller's to check.
run_to_failure() {
    local limit=$1 started status=0 elapsed_ms lines
    shift
    started=$(date +%s%N)
    timeout -k 5 $((limit + 10)) "$@" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" || status=$?
    elapsed_ms=$((($(date +%s%N) - started) / 1000000))
    note "exit status $status after $elapsed_ms ms"
    note "stderr: $(cat "$E2E_WORK/app.err")"

    [ "$status" -ne 124 ] || fail "orvanel hung: still running after $((limit + 10)) s"
    [ "$status" -lt 128 ] || fail "orvanel died of signal $((status - 128))"
    [ "$status" -eq 1 ] || fail "exit status $status, wanted 1"
    [ "$elapsed_ms" -lt $((limit * 1000)) ] || fail "took $elapsed_ms ms, more than $limit s"
    lines=$(wc -l <"$E2E_WORK/app.err")
    [ "$lines" -eq 1 ] || fail "stderr has $lines lines, wanted one: $(cat "$E2E_WORK/app.err")"
}

# A fresh X server at 1920x1080x24 on a display number it picks itself. -noreset: by default the
# server resets when its last client leaves, and a client connecting during the reset is refused
# (the readiness probe below is such a last client).
start_display() {
    local fd
    exec {fd}>"$E2E_WORK/display"
    Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp -noreset \
        >"$E2E_WORK/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec {fd}>&-
    poll 30 "Xvfb to report its display number" test -s "$E2E_WORK/display"
    DISPLAY=":$(tr -d '[:space:]' <"$E2E_WORK/display")"
    export DISPLAY
    unset XAUTHORITY      # a surrounding xvfb-run's cookie is for its own server
    unset WAYLAND_DISPLAY  # in a Wayland session GLFW would open the window there instead
    poll 30 "the X server on $DISPLAY to answer" xdpyinfo_quiet
}

xdpyinfo_quiet() {
    xdpyinfo >/dev/null 2>&1
}

wm_running() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "the X server on $DISPLAY has gone: $(head -c 300 "$E2E_WORK/xvfb.log")"
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(head -c 300 "$E2E_WORK/openbox.log")"
    wmctrl -m >/dev/null 2>&1
}

start_wm() {
    openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
    wm_pid=$!
    poll 30 "openbox to manage the screen" wm_running
}

# start_app EXECUTABLE: runs it in the background, its output kept in app.out and app.err.
start_app() {
    "$1" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
    app_pid=$!
}

app_running() {
    kill -0 "$app_pid" 2>/dev/null
}

# Sets `win` to the visible window named exactly "Orvanel", looking every 0.1 s for up to 60 s
# (xdotool's own --sync looks only twice a second).
find_window() {
    poll 60 "a window named Orvanel" window_shown
}

window_shown() {
    app_running || fail "orvanel ended before showing a window: $(head -c 300 "$E2E_WORK/app.err")"
    win=$(xdotool search --onlyvisible --name '^Orvanel$' 2>/dev/null | head -n 1) || true
    [ -n "$win" ]
}

# The whole start: display, window manager, orvanel, its window focused. S goes out at once: the
# camera drifts 6 units a second from the first tick, and a key sent now is usually read by the
# first frame, before any tick has run (frame_fountain copes when it is not).
start_and_stop_drift() {
    start_display
    start_wm
    start_app "$1"
    find_window
    xdotool windowfocus --sync "$win"
    xdotool key s
}

# wait_exit SECONDS: waits for orvanel to end and sets app_status to its exit status.
wait_exit() {
    poll "$1" "orvanel to exit" not_running
    app_status=0  # read by the scripts
    # shellcheck disable=SC2034
    wait "$app_pid" || app_status=$?
    app_pid=""
}

not_running() {
    ! app_running
}

# geometry: prints "WIDTH HEIGHT X Y" of the window as xdotool sees it.
geometry() {
    # shellcheck disable=SC2034  # set by the eval; only four are printed
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$win")"
    echo "$WIDTH $HEIGHT $X $Y"
}

# has_geometry "W H X Y"; X and Y may be "*" for any position.
has_geometry() {
    local want got
    read -r -a want <<<"$1"  # read, not an array assignment: "*" must not expand to file names
    read -r -a got <<<"$(geometry)"
    local i
    for i in 0 1 2 3; do
        [ "${want[$i]}" = "*" ] || [ "${want[$i]}" = "${got[$i]}" ] || return 1
    done
}

# measure FILE: prints the measurement of a grey PGM, its fields by name: "width=800 height=600
# count=... cx=... cy=... left=... top=... right=... bottom=... digest=..." (see screenshot.py).
measure() {
    "$PYTHON" "$E2E_DIR/screenshot.py" measure "$1"
}

# shot NAME: saves the window's picture in grey as NAME.pgm in the work folder and prints its
# measurement (see measure).
shot() {
    local file="$E2E_WORK/$1.pgm"
    import -window "$win" -colorspace Gray -depth 8 "$file"
    measure "$file"
}

# A picture on screen may be older than the last thing the script did: llvmpipe can take 200 ms
# and more for a frame, and a window manager or compositor shows the last frame until the next.
# Only a frame drawn after an action shows it; the particles move in every frame, so a picture
# that differs from the one before, pixel for pixel, is a new frame (Settle in screenshot.py
# says which frames count as proof, for these scripts and the browser tests alike).

# drawn_after "MEASUREMENT" NAME: shoots until the picture differs from MEASUREMENT's (another
# digest) and prints the new measurement. Fails after 30 s.
drawn_after() {
    local old=$1 name=$2 current deadline=$((SECONDS + 30)) n=0
    while :; do
        current=$(shot "$name-$n")
        if [ "$(field "$current" digest)" != "$(field "$old" digest)" ]; then
            echo "$current"
            return
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "orvanel drew no new frame within 30 s ($name)"
        n=$((n + 1))
    done
}

# settled NAME [CONDITION]: the picture once orvanel has acted on everything done before the
# call: shots fed to screenshot.py's Settle until it says two new frames in a row, begun after
# the call, put the fountain in the same place and the second meets CONDITION (see meets; by
# default, something bright is shown). Prints that measurement. Fails after 30 s.
settled() {
    local name=$1 condition=${2:-count > 0} state="" current ok deadline=$((SECONDS + 30)) n=0
    while :; do
        current=$(shot "$name-$n")
        ok=0
        if meets "$current" "$condition"; then ok=1; fi
        state=$("$PYTHON" "$E2E_DIR/screenshot.py" settle "$state" "$current" "$ok")
        if [ "$state" = settled ]; then
            echo "$current"
            return
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the picture did not settle with $condition" \
            "within 30 s, after ${state%%|*} new frames ($name: $current)"
        n=$((n + 1))
    done
}

# shot_until NAME CONDITION: shoots until a picture meets CONDITION (see meets), moving or not;
# prints its measurement. The condition itself must be the proof: one that only the action can
# bring about. Fails after 30 s.
shot_until() {
    local name=$1 condition=$2 current deadline=$((SECONDS + 30)) n=0
    while :; do
        current=$(shot "$name-$n")
        if meets "$current" "$condition"; then
            echo "$current"
            return
        fi
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "no picture with $condition within 30 s ($name: $current)"
        n=$((n + 1))
    done
}

# press KEY...: types the keys (xdotool's names) into the focused window. The Wayland scripts
# replace it.
press() {
    xdotool key "$@"
}

# hold_key KEY PRESSES: holds KEY down until orvanel's window has received PRESSES presses of it
# (the press, then the X server's repeats after its delay), lets go, and prints how many it
# received in all. xev counts them on the window: a busy server sends its repeats late, so the
# count, not a time, decides how long the key is held, and a busy script lets go late, so the
# count goes on until a Shift tapped after the release has arrived behind the last repeat.
# Fails after 30 s. The Wayland scripts replace it.
hold_key() {
    local key=$1 want=$2 log="$E2E_WORK/xev-$1.log" xev_pid received
    xev -id "$win" -event keyboard >"$log" 2>&1 &
    xev_pid=$!
    # xev listens once it has selected the window's events: a Shift reaching it shows that
    # (Shift alone is no command of orvanel's).
    poll 30 "xev to listen on the window" tapped_and_heard "$log" 1
    xdotool keydown "$key"
    poll 30 "$want presses of $key to reach the window" presses_at_least "$log" "$key" "$want"
    xdotool keyup "$key"
    poll 30 "the key's release to reach the window" tapped_and_heard "$log" 2
    received=$(presses "$log" "$key")
    kill "$xev_pid" 2>/dev/null || true
    wait "$xev_pid" 2>/dev/null || true
    echo "$received"
}

# tapped_and_heard LOG N: taps Shift unless xev's LOG already has N presses of it.
tapped_and_heard() {
    presses_at_least "$1" Shift_L "$2" && return
    xdotool key Shift_L
    sleep 0.2  # the next look at the log; xev writes each event as it comes
    presses_at_least "$1" Shift_L "$2"
}

# presses LOG KEY: the KeyPress events of KEY in xev's LOG.
presses() {
    grep -A 2 '^KeyPress event' "$1" | grep -c "keysym 0x[0-9a-f]*, $2)" || true
}

presses_at_least() {
    [ "$(presses "$1" "$2")" -ge "$3" ]
}

# frame_fountain: stops the camera (S) and prints the settled picture, the fountain in view. The
# first frame's ticks simulate the whole start-up time, and a key may arrive only after a few
# frames: on a busy machine the camera, drifting 6 units a second, may by then have come so close
# that the fountain reaches the bottom edge, or passed it. It then drifts back ('-' three times:
# 18 units a second, as a slow start may have taken it far past), which lifts the fountain
# towards the horizon, and stops again once the fountain is clear of the picture's lower quarter.
frame_fountain() {
    local m n=0
    press s
    # The second new frame shows S acted (see Settle in screenshot.py). A dark picture cannot
    # change from frame to frame, but it says enough: the camera has come too close or gone past.
    m=$(shot frame-stopped)
    while [ "$n" -lt 2 ] && meets "$m" "count > 0"; do
        n=$((n + 1))
        m=$(drawn_after "$m" "frame-stopped-$n")
    done
    if ! meets "$m" "count > 0 && bottom < height * 0.75"; then
        note "stopped too close to the fountain ($m): drifting back" >&2
        press minus minus minus
        shot_until frame-back "count > 0 && bottom < height * 0.7" >/dev/null
        press s
    fi
    settled frame "bottom < height * 0.8"
}

# meets "MEASUREMENT" CONDITION: CONDITION is an awk expression over the measurement's fields
# width, height, count, cx, cy, left, top, right and bottom, read by name.
meets() {
    awk -v m="$1" 'BEGIN { n = split(m, items, " ");
        for (i = 1; i <= n; i++) { split(items[i], kv, "="); f[kv[1]] = kv[2] }
        width = f["width"]; height = f["height"]; count = f["count"]; cx = f["cx"]; cy = f["cy"];
        left = f["left"]; top = f["top"]; right = f["right"]; bottom = f["bottom"];
        exit !('"$2"') }'
}

# angle "MEASUREMENT": where the fountain's centre lies around the picture's centre, in degrees:
# 0 straight below it, 90 to its right, 180 above, -90 to its left (see screenshot.py).
angle() {
    "$PYTHON" "$E2E_DIR/screenshot.py" angle "$1"
}

# offsets "MEASUREMENT": where the fountain stands relative to the picture's centre, in units of
# the picture's height, "x y" (x to the right, y downwards; see screenshot.py for why y is the
# fountain's base). They stay the same whatever the window's size and shape, as long as nothing
# is stretched.
offsets() {
    "$PYTHON" "$E2E_DIR/screenshot.py" offsets "$1"
}

# field "MEASUREMENT" NAME: one field of a measurement by name.
field() {
    local items item
    read -r -a items <<<"$1"
    for item in "${items[@]}"; do
        if [ "${item%%=*}" = "$2" ]; then
            echo "${item#*=}"
            return
        fi
    done
    fail "no field $2 in the measurement $1"
}

# calc EXPRESSION: floating-point arithmetic for the checks.
calc() {
    awk "BEGIN { print $1 }"
}

# check CONDITION MESSAGE: CONDITION is an awk expression; fails with MESSAGE when it is false.
check() {
    awk "BEGIN { exit !($1) }" || fail "$2"
}

# same_offsets LABEL "OFFSETS" "OFFSETS": the fountain keeps its place in proportion to the
# picture (see offsets). They may differ by 2% of the picture's height, the fountain's own jitter
# and a pixel's rounding at the smallest sizes; a stretch is 6% or more.
same_offsets() {
    local a b tolerance=0.02
    read -r -a a <<<"$2"
    read -r -a b <<<"$3"
    check "(${a[0]}) - (${b[0]}) <= $tolerance && (${b[0]}) - (${a[0]}) <= $tolerance" \
        "$1: the fountain's horizontal offset is ${b[0]}, not ${a[0]}: the picture is stretched"
    check "(${a[1]}) - (${b[1]}) <= $tolerance && (${b[1]}) - (${a[1]}) <= $tolerance" \
        "$1: the fountain's vertical offset is ${b[1]}, not ${a[1]}: the picture is stretched"
}

# check_start_picture "MEASUREMENT": the first picture of an 800x600 window whose camera stands
# still looking along -z: one small fountain on the vertical centre line, below the centre.
# Garbage (an unset framebuffer, a stretched or broken draw, lit pixels elsewhere) fails.
check_start_picture() {
    local width height count cx cy left top right bottom
    width=$(field "$1" width) height=$(field "$1" height) count=$(field "$1" count)
    cx=$(field "$1" cx) cy=$(field "$1" cy) left=$(field "$1" left) top=$(field "$1" top)
    right=$(field "$1" right) bottom=$(field "$1" bottom)
    if [ "$width" -ne 800 ] || [ "$height" -ne 600 ]; then
        fail "the picture is ${width}x$height, not 800x600"
    fi
    check "$count <= 0.02 * $width * $height" "$count bright pixels: more than a fountain lights"
    check "$right - $left < 200 && $bottom - $top < 200" \
        "bright pixels spread over ${left}..$right x ${top}..$bottom: not one fountain"
    check "$cx > $width * 0.45 && $cx < $width * 0.55" "the fountain is off the centre line (x $cx)"
    check "$cy > $height / 2" "the fountain is above the centre (y $cy)"
}
