#!/usr/bin/env bash
# One start-up that must fail cleanly: orvanel (or a variant built with broken resources) ends
# with status 1, one line on stderr naming the cause, no crash, no hang, no window left behind.
# Usage: failure.sh CASE EXECUTABLE, CASE one of those in the table below.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

[ $# -eq 2 ] || fail "usage: failure.sh CASE EXECUTABLE"
case_name=$1
executable=$2
[ -x "$executable" ] || fail "$executable is not an executable"

# What stdout must hold: nothing, or the driver's logs. Their wording is the driver's and changes
# with it, so only their shape is checked: text, each log ended by an end-of-line; one log (the
# link's), or at least two (the compile log, then the link log).
stdout_empty() {
    [ ! -s "$E2E_WORK/app.out" ]
}

stdout_has_logs() {
    grep -q '[^[:space:]]' "$E2E_WORK/app.out" &&
        [ "$(tail -c 1 "$E2E_WORK/app.out" | od -An -tx1 | tr -d ' ')" = 0a ] &&
        [ "$(wc -l <"$E2E_WORK/app.out")" -ge "$1" ]
}

stdout_has_a_log() {
    stdout_has_logs 1
}

stdout_has_two_logs() {
    stdout_has_logs 2
}

# Per case: whether an X server is needed, extra environment, seconds allowed, the one stderr
# line (an ERE matched against the whole line: what it means, with the library's or the driver's
# own words left open), and the stdout check.
case "$case_name" in
no_display)
    # GLFW's reason, whatever its version says ("X11: The DISPLAY environment variable is
    # missing", "Failed to detect any supported platform", ...). At once, but loading alone takes
    # a second in the sanitizer run, with Mesa preloaded, and several on a busy machine.
    display=no environment="" limit=15
    message='orvanel: cannot initialise GLFW: [^ ].*'
    stdout_check=stdout_empty
    ;;
old_opengl)
    # Mesa's own override stands for an old driver; the renderer's name is the driver's.
    display=yes environment="MESA_GL_VERSION_OVERRIDE=3.3" limit=40
    message='orvanel: OpenGL 4\.0 or later is needed, the driver offers 3\.3 \([^)].*\)'
    stdout_check=stdout_empty
    ;;
link_error)
    display=yes environment="" limit=40
    message="orvanel: the particle shader program could not be built \(the driver's log is above, on standard output\)"
    stdout_check=stdout_has_a_log
    ;;
compile_error)
    display=yes environment="" limit=40
    message="orvanel: the particle shader program could not be built \(the driver's log is above, on standard output\)"
    stdout_check=stdout_has_two_logs
    ;;
truncated_sprite)
    display=yes environment="" limit=40
    message='orvanel: cannot load the sprite picture, resource "IMAGE" 103: the picture cannot be decoded'
    stdout_check=stdout_empty
    ;;
text_sprite)
    display=yes environment="" limit=40
    message='orvanel: cannot load the sprite picture, resource "IMAGE" 103: not a picture format that can be read'
    stdout_check=stdout_empty
    ;;
truncated_icon)
    display=yes environment="" limit=40
    message='orvanel: cannot load the window icon, resource "IMAGE" 104: the picture cannot be decoded'
    stdout_check=stdout_empty
    ;;
*) fail "unknown case $case_name" ;;
esac

if [ "$display" = yes ]; then
    start_display
else
    unset DISPLAY WAYLAND_DISPLAY  # no display of either kind
fi

note "case $case_name"
# shellcheck disable=SC2086  # the environment is a list of NAME=VALUE words, or none
run_to_failure "$limit" env $environment "$executable"
grep -Eqx "$message" "$E2E_WORK/app.err" || fail "stderr is not the expected line: $(cat "$E2E_WORK/app.err")"

$stdout_check || fail "stdout fails $stdout_check: $(cat "$E2E_WORK/app.out")"
[ ! -s "$E2E_WORK/app.out" ] || note "stdout: $(tr '\n' ' ' <"$E2E_WORK/app.out")"

if [ "$display" = yes ] && xdotool search --name '^Orvanel$' >/dev/null 2>&1; then
    fail "a window named Orvanel is still on the screen after the process ended"
fi
note "PASS"
