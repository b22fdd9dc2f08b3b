# The end-to-end harness (sourced, not run): the contract every session backend meets, and what
# the scenarios share on top of it: failing and noting, polling with a time bound, starting and
# ending the program, pictures counted as proof only when drawn after what a scenario did, and
# cleanup of everything started on every exit path. run.sh puts a backend and scenarios together.
#
# A backend is one file, backends/NAME.sh, defining these functions (it may leave out those that
# only scenarios it does not support call); scenarios call nothing else of it. Backends whose
# program shows an X11 window take the window's half from lib/xwindow.sh; each function is defined
# once, never replaced. TARGET (what the backend runs: an executable, a release zip's folder, a
# Debian root with the package installed) is run.sh's second argument.
#
#   backend_check              before anything starts: ends the run as not applicable (exit 77,
#                              saying why) where this backend cannot run on this machine; fails
#                              naming a missing tool
#   backend_supports WHAT      0 when the backend can do WHAT (a scenario, or a step of one:
#                              see the scenarios); otherwise prints why not, in one line
#   session_start              the display server or compositor, window manager and keyboard
#   session_stop               ends what session_start started (cleanup calls it)
#   session_kill               kills the display server or compositor under the running program
#   program_start [NAME=VALUE...]  starts TARGET in the background with that environment
#                              (start_app below: app_pid, output in app.out and app.err)
#   program_stderr             what the program itself wrote on stderr, the session's noise left out
#   window_shown               true once the program's window shows; sets `win`
#   window_focus               gives the shown window the keyboard
#   window_identity            "TITLE ENTRY": its title, and the desktop entry the session ties it
#                              to ("-" for none)
#   window_checks              what only this session can check of a new window (may be nothing)
#   window_geometry            "WIDTH HEIGHT X Y" of the content area, in the session's units
#   window_fullscreen          prints 1 while the session holds the window full screen, else 0
#   window_picture FILE        the content area's pixels, as a grey 8-bit PGM
#   window_resize WIDTH HEIGHT asks the session for that content size
#   window_close               asks the session to close the window, as its close button does
#   window_gone                true once no window of the program's is left
#   keys_type KEY...           types the keys (names as in keyboard.py) into the focused window;
#                              returns once the session has them all
#   key_hold KEY PRESSES       holds KEY until the window has had PRESSES presses, lets go, and
#                              prints how many it had; prints nothing where the session lets
#                              nothing outside the program count them
#   lost_display_ending        after session_kill: checks how the program ended
#   mouse_play                 moves, clicks, drags and turns the wheel over the window (where
#                              "mouse" is supported)
#   output_scale FACTOR        scales the output, the window kept inside it ("scaled_output")
#   session_pid                the compositor's process ("lost_display_in_frame")
#
# and the variable SCREEN, "WIDTH HEIGHT" of the screen or output in the session's units.
# shellcheck shell=bash
set -euo pipefail
# A failure inside $(...) ends the script too: the measurements are taken in command substitutions.
shopt -s inherit_errexit

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}
E2E_WORK=""
app_pid=""
app_status=""
win=""

# Exit status that ctest reports as a skipped test (SKIP_RETURN_CODE).
NOT_APPLICABLE=77

fail() {
    echo "$E2E_NAME: FAIL: $*" >&2
    exit 1
}

note() {
    echo "$E2E_NAME: $*"
}

not_applicable() {
    echo "$E2E_NAME: not applicable: $*"
    exit "$NOT_APPLICABLE"
}

# need_tools TOOL...: fails naming the first that is missing. The test command installs every
# tool the tests use (scripts/setup.sh): a missing one is a broken machine, not a skipped test.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
    done
}

# harness_begin: the work folder, the cleanup on every exit, Python, and a runtime folder.
harness_begin() {
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e.XXXXXX")
    trap cleanup EXIT
    trap 'exit 130' INT TERM HUP
    # Debian's own interpreter when there is one: a version manager's shim can take seconds.
    PYTHON=$(command -v /usr/bin/python3 || command -v python3) ||
        fail "python3 is not installed (scripts/setup.sh installs it); it measures the pictures"
    # What a desktop session provides and a root shell or CI may not: a private runtime folder.
    # GLFW may try Wayland first, and libwayland writes a line of its own on stderr without one;
    # the scenarios insist on what orvanel alone writes there.
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        XDG_RUNTIME_DIR="$E2E_WORK/runtime"
        mkdir -m 700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
    fi
}

# Ends the program, then the session (where a backend started one), newest first. The work folder
# (pictures, logs) is kept when the run fails, or when E2E_KEEP is set, so the pictures can be
# looked at.
cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    set +e  # everything below runs whatever fails
    stop_pid "$app_pid"
    if declare -F session_stop >/dev/null; then session_stop; fi
    if [ "$status" -eq 0 ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_WORK"
    else
        echo "$E2E_NAME: pictures (grey PGM) and logs kept in $E2E_WORK" >&2
    fi
    exit "$status"
}

# stop_pid PID: ends the process, if there is one and it still runs.
stop_pid() {
    if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}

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

# ms_since NANOSECONDS: milliseconds since that `date +%s%N`.
ms_since() {
    echo $((($(date +%s%N) - $1) / 1000000))
}

# --- The program ------------------------------------------------------------------------------

# start_app COMMAND...: runs it in the background, its output (emptied first) in app.out and
# app.err. Backends start the program through it.
start_app() {
    : >"$E2E_WORK/app.out"
    : >"$E2E_WORK/app.err"
    "$@" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
    app_pid=$!
}

app_running() {
    kill -0 "$app_pid" 2>/dev/null
}

not_running() {
    ! app_running
}

# shown: the backend's window_shown, failing at once when the program has ended instead.
shown() {
    app_running || fail "orvanel ended before showing a window: $(program_stderr | head -c 300)"
    window_shown
}

# open_program [NAME=VALUE...]: starts the program, waits for its window and focuses it. S goes
# out at once: the camera drifts 6 units a second from the first tick, and a key sent now is
# usually read by the first frame, before any tick has run (frame_fountain copes when it is not).
open_program() {
    local started
    started=$(date +%s%N)
    program_start "$@"
    poll 120 "a window of orvanel's" shown
    note "window shown after $(ms_since "$started") ms"
    window_focus
    keys_type s
}

# wait_exit SECONDS: waits for the program to end and sets app_status to its exit status.
wait_exit() {
    poll "$1" "orvanel to exit" not_running
    app_status=0
    wait "$app_pid" || app_status=$?
    app_pid=""
}

# no_stderr: the program has written nothing on standard error.
no_stderr() {
    local text
    text=$(program_stderr)
    [ -z "$text" ] || fail "orvanel wrote to stderr: $(head -c 500 <<<"$text")"
}

# close_program: a close request through the session ends the program with status 0, nothing
# on standard error, and no window left.
close_program() {
    local asked
    asked=$(date +%s%N)
    window_close
    wait_exit 30
    note "closed by the session: exit status $app_status after $(ms_since "$asked") ms"
    [ "$app_status" -eq 0 ] || fail "orvanel ended with status $app_status after a close request"
    no_stderr
    poll 10 "orvanel's window to go" window_gone
}

# run_to_failure LIMIT [NAME=VALUE...]: starts the program with that environment, a start that
# must fail cleanly, and notes how it ended. It must end by itself (still running after LIMIT +
# 10 s is a hang; a status of 128 and up a signal: a crash), with status 1, within LIMIT
# seconds, and with exactly one line on standard error; what that line says is the caller's.
run_to_failure() {
    local limit=$1 started elapsed_ms lines
    shift
    started=$(date +%s%N)
    program_start "$@"
    while app_running; do
        [ "$(ms_since "$started")" -lt $(((limit + 10) * 1000)) ] ||
            fail "orvanel hung: still running after $((limit + 10)) s"
        sleep 0.1
    done
    elapsed_ms=$(ms_since "$started")
    wait_exit 1
    note "exit status $app_status after $elapsed_ms ms"
    note "stderr: $(program_stderr)"

    [ "$app_status" -lt 128 ] || fail "orvanel died of signal $((app_status - 128))"
    [ "$app_status" -eq 1 ] || fail "exit status $app_status, wanted 1"
    [ "$elapsed_ms" -lt $((limit * 1000)) ] || fail "took $elapsed_ms ms, more than $limit s"
    lines=$(program_stderr | wc -l)
    [ "$lines" -eq 1 ] || fail "stderr has $lines lines, wanted one: $(program_stderr)"
}

# --- Geometry ---------------------------------------------------------------------------------

# has_geometry "W H X Y": the content area is so; any of the four may be "*".
has_geometry() {
    local want got i
    read -r -a want <<<"$1"  # read, not an array assignment: "*" must not expand to file names
    read -r -a got <<<"$(window_geometry)"
    for i in 0 1 2 3; do
        [ "${want[$i]}" = "*" ] || [ "${want[$i]}" = "${got[$i]:-}" ] || return 1
    done
}

is_fullscreen() {
    [ "$(window_fullscreen)" = "$1" ]
}

# --- Pictures ---------------------------------------------------------------------------------
# A picture on screen may be older than the last thing the scenario did: llvmpipe can take 200 ms
# and more for a frame, and a window manager or compositor shows the last frame until the next.
# Only a frame drawn after an action shows it; the particles move in every frame, so a picture
# that differs from the one before, pixel for pixel, is a new frame (Settle in screenshot.py says
# which frames count as proof, for these scenarios and the browser tests alike).

# measure FILE: prints the measurement of a grey PGM, its fields by name: "width=800 height=600
# count=... cx=... cy=... left=... top=... right=... bottom=... digest=..." (see screenshot.py).
measure() {
    "$PYTHON" "$E2E_DIR/screenshot.py" measure "$1"
}

# shot NAME: the window's picture as NAME.pgm in the work folder; prints its measurement.
shot() {
    window_picture "$E2E_WORK/$1.pgm"
    measure "$E2E_WORK/$1.pgm"
}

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

# frame_fountain: stops the camera (S) and prints the settled picture, the fountain in view. The
# first frame's ticks simulate the whole start-up time, and a key may arrive only after a few
# frames: on a busy machine the camera, drifting 6 units a second, may by then have come so close
# that the fountain reaches the bottom edge, or passed it. It then drifts back ('-' three times:
# 18 units a second, as a slow start may have taken it far past), which lifts the fountain
# towards the horizon, and stops again once the fountain is clear of the picture's lower quarter.
frame_fountain() {
    local m n=0
    keys_type s
    # The second new frame shows S acted (see Settle in screenshot.py). A dark picture cannot
    # change from frame to frame, but it says enough: the camera has come too close or gone past.
    m=$(shot frame-stopped)
    while [ "$n" -lt 2 ] && meets "$m" "count > 0"; do
        n=$((n + 1))
        m=$(drawn_after "$m" "frame-stopped-$n")
    done
    if ! meets "$m" "count > 0 && bottom < height * 0.75"; then
        note "stopped too close to the fountain ($m): drifting back" >&2
        keys_type minus minus minus
        shot_until frame-back "count > 0 && bottom < height * 0.7" >/dev/null
        keys_type s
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

# delta "A" "B" FIELD: B's FIELD minus A's.
delta() {
    calc "$(field "$2" "$3") - $(field "$1" "$3")"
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
# Black (nothing drawn) or garbage (an unset framebuffer, a stretched or broken draw, lit pixels
# elsewhere) fails.
check_start_picture() {
    local width height count cx cy left top right bottom
    width=$(field "$1" width) height=$(field "$1" height) count=$(field "$1" count)
    cx=$(field "$1" cx) cy=$(field "$1" cy) left=$(field "$1" left) top=$(field "$1" top)
    right=$(field "$1" right) bottom=$(field "$1" bottom)
    if [ "$width" -ne 800 ] || [ "$height" -ne 600 ]; then
        fail "the picture is ${width}x$height, not 800x600"
    fi
    check "$count >= 200" "only $count bright pixels: no fountain drawn"
    check "$count <= 0.02 * $width * $height" "$count bright pixels: more than a fountain lights"
    check "$right - $left < 200 && $bottom - $top < 200" \
        "bright pixels spread over ${left}..$right x ${top}..$bottom: not one fountain"
    check "$cx > $width * 0.45 && $cx < $width * 0.55" "the fountain is off the centre line (x $cx)"
    check "$cy > $height / 2" "the fountain is above the centre (y $cy)"
}
