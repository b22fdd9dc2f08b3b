# The sway backend: the program natively on Wayland, in a private sway on its headless backend
# with the pixman renderer (no GPU, no X server, no XWayland), its window read from sway's tree
# (window.py), keys from keys.py and pictures from grim. With ORVANEL_SWAY_WITH_X11=1, DISPLAY
# also names an X server, as in a desktop session with XWayland, and GLFW must still choose
# Wayland. Debian packages beyond the X11 tests: sway grim.
# shellcheck shell=bash
source "$E2E_DIR/lib/wayland.sh"
source "$E2E_DIR/lib/xserver.sh"  # only with ORVANEL_SWAY_WITH_X11
SCREEN="1920 1080"
sway_pid=""

backend_check() {
    wl_need
    need_tools sway swaymsg grim
}

backend_supports() {
    case "$1" in
    window_position) echo "Wayland tells a program nothing of its window's place" ;;
    mouse) echo "a pointer is the compositor's; the mouse's part runs on X11" ;;
    windows_failure_box) echo "a message box is the Windows program's" ;;
    failure) echo "start-up failures run on X11, without a display and on weston" ;;
    *) return 0 ;;
    esac
    return 1
}

# Floating windows as on a desktop (sway would otherwise tile the window to the whole output);
# no borders, so sway's window rectangle is the content area; no XWayland, so nothing can reach
# the window except through Wayland.
sway_config() {
    cat >"$1" <<'CONFIG'
output HEADLESS-1 resolution 1920x1080
xwayland disable
default_border none
default_floating_border none
for_window [title="^Orvanel$"] floating enable
CONFIG
}

session_start() {
    if [ "${ORVANEL_SWAY_WITH_X11:-}" = 1 ]; then
        x_need_tools
        x_start_display  # no window manager: a window there would stay unseen by sway
        note "DISPLAY is $DISPLAY"
    fi
    wl_runtime
    sway_config "$XDG_RUNTIME_DIR/sway.conf"
    sway_run
    poll 30 "sway to open its Wayland socket" sway_has_socket
    # The IPC socket may come a moment after the Wayland one.
    poll 30 "sway to open its IPC socket" sway_has_ipc_socket
    WAYLAND_DISPLAY=$(basename "$(sway_socket)")
    SWAYSOCK=$(sway_ipc_socket)
    export WAYLAND_DISPLAY SWAYSOCK
    poll 30 "sway to answer on its socket" swaymsg_quiet -t get_version
    wl_start_keyboard
}

# sway_run [PREFIX...]: starts sway, in front of it PREFIX (a change of user).
sway_run() {
    env -u WAYLAND_DISPLAY -u DISPLAY -u SWAYSOCK WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 HOME="$XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        "$@" sway -c "$XDG_RUNTIME_DIR/sway.conf" >"$E2E_WORK/sway.log" 2>&1 &
    sway_pid=$!
}

# sway_socket: prints the Wayland socket sway made; fails while there is none. sway before 1.8
# refuses to run as root: it is then started again as nobody, which must be able to reach its
# runtime folder inside the work folder.
sway_socket() {
    if ! kill -0 "$sway_pid" 2>/dev/null; then
        wait "$sway_pid" || true
        if [ "$(id -u)" -eq 0 ] && grep -q "refusing to start" "$E2E_WORK/sway.log"; then
            chmod 711 "$E2E_WORK"
            chown 65534:65534 "$XDG_RUNTIME_DIR"
            sway_run setpriv --reuid=65534 --regid=65534 --clear-groups
            return 1
        fi
        fail "sway ended: $(tail -c 300 "$E2E_WORK/sway.log")"
    fi
    local socket
    for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
        if [ -S "$socket" ]; then
            echo "$socket"
            return
        fi
    done
    return 1
}

sway_has_socket() {
    sway_socket >/dev/null
}

sway_ipc_socket() {
    local socket
    for socket in "$XDG_RUNTIME_DIR"/sway-ipc.*.sock; do
        if [ -S "$socket" ]; then
            echo "$socket"
            return
        fi
    done
    return 1
}

sway_has_ipc_socket() {
    sway_ipc_socket >/dev/null
}

swaymsg_quiet() {
    swaymsg "$@" >/dev/null 2>&1
}

session_stop() {
    stop_pid "${KEYBOARD_PID:-}"
    stop_pid "$sway_pid"
    sway_pid=""
    x_stop
}

session_kill() {
    kill -KILL "$sway_pid"
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
}

# session_pid: sway's process, for the killer of lost_display_in_frame.
session_pid() {
    echo "$sway_pid"
}

lost_display_ending() { wl_lost_display_ending; }
program_start() { start_app env "$@" "$TARGET"; }
program_stderr() { cat "$E2E_WORK/app.err"; }

# window_line: sway's view of the program's window, "id width height x y fullscreen app_id name"
# (see window.py); empty while it has none.
window_line() {
    swaymsg -t get_tree | "$PYTHON" "$WL_DIR/window.py" "$app_pid"
}

window_shown() {
    local line
    line=$(window_line)
    win=${line%% *}
    [ -n "$win" ]
}

window_focus() { :; }  # sway focuses a new window

window_identity() {
    local app_id title
    read -r _ _ _ _ _ _ app_id title <<<"$(window_line)"
    echo "$title $app_id"
}

window_checks() { :; }

window_geometry() {
    local width height x y
    read -r _ width height x y _ <<<"$(window_line)"
    echo "$width $height $x $y"
}

window_fullscreen() {
    local fullscreen
    read -r _ _ _ _ _ fullscreen _ <<<"$(window_line)"
    echo "$fullscreen"
}

# The window's part of the output as grim captures it, in the output's own pixels (twice the
# logical size on an output scaled by 2), in grey.
window_picture() {
    local width height x y
    read -r width height x y <<<"$(window_geometry)"
    grim -g "$x,$y ${width}x$height" -t ppm - | "$MAGICK" ppm:- -colorspace Gray -depth 8 "$1"
}

window_resize() {
    swaymsg "[con_id=$win] resize set width $1 px height $2 px" >/dev/null
}

# output_scale FACTOR: the output scaled, and the window moved back inside it.
output_scale() {
    local width height
    read -r width height _ <<<"$(window_geometry)"
    swaymsg output HEADLESS-1 scale "$1" >/dev/null
    swaymsg "[con_id=$win] move position center" >/dev/null
    read -r -a screen <<<"$SCREEN"
    poll 30 "the window to be ${width}x$height in the middle of the scaled output" has_geometry \
        "$width $height $(((screen[0] / $1 - width) / 2)) $(((screen[1] / $1 - height) / 2))"
}

window_close() {
    swaymsg "[con_id=$win] kill" >/dev/null
}

window_gone() {
    ! swaymsg -t get_tree | grep -q '"name": "Orvanel"'
}

keys_type() { wl_type "$@"; }
key_hold() { wl_hold "$1"; }
