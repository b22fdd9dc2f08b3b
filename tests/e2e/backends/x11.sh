# The X11 backend: the program (TARGET, an executable) on a private Xvfb with openbox, as on an
# X11 desktop (lib/xserver.sh). Its window is tied to the desktop entry by its class and carries
# the embedded icon, which only X11 lets a test read back.
# shellcheck shell=bash
source "$E2E_DIR/lib/xserver.sh"
source "$E2E_DIR/lib/xwindow.sh"  # the window half of the contract
SOURCE_DIR=$(cd "$E2E_DIR/../.." && pwd)
SCREEN="1920 1080"

backend_check() {
    x_need_tools
    [ -x "$TARGET" ] || fail "$TARGET is not an executable"
}

backend_supports() {
    case "$1" in
    scaled_output) echo "Xvfb's screen has no scale of its own; sway's output scaled by 2 covers it" ;;
    lost_display_in_frame) echo "Xlib ends the process itself when the server goes, wherever in the frame" ;;
    windows_failure_box) echo "a message box is the Windows program's" ;;
    *) return 0 ;;
    esac
    return 1
}

session_start() {
    x_start_display
    x_start_wm
}

session_stop() { x_stop; }
session_kill() { x_kill_display; }
lost_display_ending() { x_lost_display_ending; }

program_start() {
    start_app env "$@" "$TARGET"
}

program_stderr() { cat "$E2E_WORK/app.err"; }

window_identity() { x_identity "$SOURCE_DIR/packaging"; }
window_checks() { x_check_icon "$SOURCE_DIR/resources/icon.png"; }
