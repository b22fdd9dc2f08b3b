# The weston backend: a compositor without an input seat. weston's headless backend offers no
# wl_seat, on which GLFW 3.4 crashes inside glfwInit; the program must refuse at once instead.
# Only that start-up failure runs here. Debian package beyond the sway tests: weston.
# shellcheck shell=bash
source "$E2E_DIR/lib/wayland.sh"
SCREEN="0 0"
weston_pid=""

backend_check() {
    wl_need
    need_tools weston
}

backend_supports() {
    [ "$1" = failure ] && return 0
    echo "without a seat there is no window to drive"
    return 1
}

weston_up() {
    kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(tail -c 300 "$E2E_WORK/weston.log")"
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]
}

session_start() {
    wl_runtime
    export WAYLAND_DISPLAY=orvanel-seatless
    weston --backend=headless-backend.so --renderer=pixman --socket="$WAYLAND_DISPLAY" \
        >"$E2E_WORK/weston.log" 2>&1 &
    weston_pid=$!
    poll 20 "weston to open its Wayland socket" weston_up
}

session_stop() { stop_pid "$weston_pid"; }
program_start() { start_app env "$@" "$TARGET"; }
program_stderr() { cat "$E2E_WORK/app.err"; }
window_gone() { :; }  # without a seat GLFW is never reached
