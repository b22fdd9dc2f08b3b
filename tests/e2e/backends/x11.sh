# The X11 backend: the program (TARGET, an executable) on a private Xvfb with openbox, as on an
# X11 desktop (lib/xserver.sh). Its window is tied to the desktop entry by its class and carries
# the embedded icon, which only X11 lets a test read back.
# shellcheck shell=bash
source "$E2E_DIR/lib/xserver.sh"
SOURCE_DIR=$(cd "$E2E_DIR/../.." && pwd)
SCREEN="1920 1080"

backend_check() {
    x_need_tools
    [ -x "$TARGET" ] || fail "$TARGET is not an executable"
}

backend_supports() {
    case "$1" in
    scaled_output) echo "Xvfb's screen has no scale of its own; the Wayland output scaled by 2 (sway) covers it" ;;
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
window_shown() { x_window_shown; }
window_focus() { x_focus; }

window_identity() { x_identity "$SOURCE_DIR/packaging"; }
window_checks() { x_check_icon "$SOURCE_DIR/resources/icon.png"; }
window_geometry() { x_geometry; }
window_fullscreen() { x_fullscreen; }
window_picture() { x_picture "$1"; }
window_resize() { x_resize "$1" "$2"; }
window_close() { x_close; }
window_gone() { x_window_gone; }
keys_type() { x_type "$@"; }
key_hold() { x_hold "$1" "$2"; }
mouse_play() { x_mouse_play; }
