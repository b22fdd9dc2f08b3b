# The root backend: the installed package, `orvanel` from PATH inside a Debian root (TARGET, made
# by scripts/debian-root.sh with the package installed), on a private Xvfb with openbox out here
# (lib/xserver.sh): X clients reach it through its abstract socket, which a chroot shares, so
# nothing for the display is installed in the root. The window is matched against the desktop
# entry and icon the package installed. Used by scripts/package-test.sh.
# shellcheck shell=bash
source "$E2E_DIR/lib/xserver.sh"
source "$E2E_DIR/lib/xwindow.sh"  # the window half of the contract
SCREEN="1920 1080"

backend_check() {
    x_need_tools
    [ -x "$TARGET/usr/bin/orvanel" ] || fail "$TARGET has no /usr/bin/orvanel: the package is not installed"
}

backend_supports() {
    case "$1" in
    scaled_output) echo "Xvfb's screen has no scale of its own" ;;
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

# Inside the root, with the root's own clean environment, a runtime folder as a session has,
# the display from out here and the given NAME=VALUE pairs.
program_start() {
    start_app bash "$E2E_DIR/../../scripts/debian-root.sh" run "$TARGET" sh -c \
        'mkdir -p -m 700 /tmp/runtime && display=$0 && exec env XDG_RUNTIME_DIR=/tmp/runtime DISPLAY=$display "$@" orvanel' \
        "$DISPLAY" "$@"
}

program_stderr() { cat "$E2E_WORK/app.err"; }
window_identity() { x_identity "$TARGET/usr/share/applications"; }
window_checks() { x_check_icon "$TARGET/usr/share/icons/hicolor/64x64/apps/orvanel.png"; }
