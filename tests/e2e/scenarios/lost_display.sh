# The display server or compositor goes away under the running program: it ends within seconds,
# not by a signal, with one line on stderr that names what was lost (how exactly is the
# session's: see the backends' lost_display_ending), never hanging or reporting success.
# shellcheck shell=bash

scenario_lost_display() {
    lost_display_leaks_off
    open_program
    frame_fountain >/dev/null  # frames drawn after S: the loop is running
    session_kill
    lost_display_ending
}

# On X11 Xlib ends the process from inside the frame loop, so nothing is released: the sanitizer
# run would count the scene, the window and GLFW as leaks. Memory errors are still looked for.
lost_display_leaks_off() {
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
    fi
}
