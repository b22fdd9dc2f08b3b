# One start that must fail cleanly: the program (or a variant built with broken resources)
# ends with status 1, one line on stderr naming the cause, no crash, no hang, no window left
# behind. scenario_failure CASE, CASE one of those in the table below.
# shellcheck shell=bash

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

# failure_case CASE: sets, for that case, the extra environment, the seconds allowed, the one
# stderr line (an ERE matched against the whole line: what it means, with the library's or the
# driver's own words left open), and the stdout check. Which session a case needs (none, a
# display, a compositor without a seat) is the backend its test runs on.
failure_case() {
    case "$1" in
    no_display)
        # GLFW's reason, whatever its version says ("X11: The DISPLAY environment variable is
        # missing", "Failed to detect any supported platform", ...). At once, but loading alone
        # takes a second in the sanitizer run, with Mesa preloaded, and several on a busy machine.
        environment="" limit=15
        message='orvanel: cannot initialise GLFW: [^ ].*'
        stdout_check=stdout_empty
        ;;
    no_opengl_es_3)
        # A driver below OpenGL 4.0 that offers only OpenGL ES 2.0 (a Raspberry Pi 3's, say): no
        # context can run the fountain, and the one line names both shortfalls. The renderer's
        # name and GLFW's reason for the ES context are the driver's and the library's words.
        environment="MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLES_VERSION_OVERRIDE=2.0" limit=40
        message='orvanel: OpenGL 4\.0 or later is needed, the driver offers 3\.1 \([^)].*\); no OpenGL ES 3\.0 context either: [^ ].*'
        stdout_check=stdout_empty
        ;;
    no_context_at_all)
        # A driver that makes no desktop context at all (the ES-only stack of its test) and whose
        # ES is below 3.0 as well: both tries fail when the window is made, and the one line names
        # both, in GLFW's words for each.
        environment="MESA_GLES_VERSION_OVERRIDE=2.0" limit=40
        message='orvanel: OpenGL 4\.0 or later is needed, the driver made no OpenGL context( \([^)].*\))?; no OpenGL ES 3\.0 context either: [^ ].*'
        stdout_check=stdout_empty
        ;;
    link_error)
        environment="" limit=40
        message="orvanel: the particle shader program could not be built \(the driver's log is above, on standard output\)"
        stdout_check=stdout_has_a_log
        ;;
    compile_error)
        environment="" limit=40
        message="orvanel: the particle shader program could not be built \(the driver's log is above, on standard output\)"
        stdout_check=stdout_has_two_logs
        ;;
    truncated_sprite)
        environment="" limit=40
        message='orvanel: cannot load the sprite picture, resource "IMAGE" 103: the picture cannot be decoded'
        stdout_check=stdout_empty
        ;;
    text_sprite)
        environment="" limit=40
        message='orvanel: cannot load the sprite picture, resource "IMAGE" 103: not a picture format that can be read'
        stdout_check=stdout_empty
        ;;
    truncated_icon)
        environment="" limit=40
        message='orvanel: cannot load the window icon, resource "IMAGE" 104: the picture cannot be decoded'
        stdout_check=stdout_empty
        ;;
    no_seat)
        # weston's headless backend offers no wl_seat, on which GLFW 3.4 crashes inside glfwInit:
        # orvanel looks for a seat first. Loading alone takes a few seconds in the sanitizer run on
        # a busy machine.
        environment="" limit=30
        message="orvanel: cannot open a window on the Wayland display \"$WAYLAND_DISPLAY\": the compositor offers no input seat"
        message=${message//./\\.}
        stdout_check=stdout_empty
        ;;
    *) fail "unknown case $1" ;;
    esac
}

scenario_failure() {
    local environment limit message stdout_check
    failure_case "$1"
    note "case $1"
    # shellcheck disable=SC2086  # the environment is a list of NAME=VALUE words, or none
    run_to_failure "$limit" $environment
    program_stderr | grep -Eqx "$message" || fail "stderr is not the expected line: $(program_stderr)"
    $stdout_check || fail "stdout fails $stdout_check: $(cat "$E2E_WORK/app.out")"
    [ ! -s "$E2E_WORK/app.out" ] || note "stdout: $(tr '\n' ' ' <"$E2E_WORK/app.out")"
    window_gone || fail "a window of orvanel's is still there after the process ended"
}
