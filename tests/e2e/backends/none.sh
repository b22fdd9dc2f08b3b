# No window system at all: neither an X display nor a Wayland compositor is named, as in a text
# console or a service. Only start-up failures apply.
# shellcheck shell=bash
SCREEN="0 0"

backend_check() {
    [ -x "$TARGET" ] || fail "$TARGET is not an executable"
}

backend_supports() {
    [ "$1" = failure ] && return 0
    echo "there is no window to drive without a window system"
    return 1
}

session_start() {
    unset DISPLAY WAYLAND_DISPLAY
}

session_stop() { :; }
program_start() { start_app env "$@" "$TARGET"; }
program_stderr() { cat "$E2E_WORK/app.err"; }
window_gone() { :; }
