# Shared by the Wayland end-to-end scripts in this folder (sourced, not run): a private sway on its
# headless backend with the pixman renderer (no GPU, no X server), orvanel running on it natively,
# its window read from sway's tree, keys from keys.py and screenshots from grim. Builds on
# ../e2e/lib.sh, whose polling, measuring and cleanup it uses; the X11-specific parts are
# replaced below.
#
# Debian packages needed beyond the X11 tests: sway grim libdecor-0-plugin-1-cairo (GLFW 3.4
# decorates its Wayland windows through libdecor, which without a plugin writes two lines on
# standard error at every start).
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

WL_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_NAME=wayland_$E2E_NAME
# shellcheck disable=SC2034  # read by lib.sh's cleanup, which ends sway with the rest
wm_pid=""
MAGICK=$(command -v magick || command -v convert) ||
    fail "ImageMagick is not installed (scripts/setup.sh installs it); it converts the screenshots"

# In the sanitizer run, leaks are not looked for on Wayland; memory errors and undefined behaviour
# still are. GLFW 3.4's Wayland window creation and the libdecor plugin it loads (fontconfig,
# pango) keep memory that nothing frees before exit, and as the plugin is unloaded by then, only
# a full unwind of every allocation names those frames, which makes llvmpipe's start ten times
# slower. Our own code takes the same paths on X11, where the sanitizer run looks for leaks.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi

# Exit status that ctest reports as a skipped test (SKIP_RETURN_CODE in wayland.cmake).
NOT_APPLICABLE=77

# need_wayland ORVANEL: ends the script as not applicable, with the reason, when the GLFW library
# that ORVANEL loads was built without its Wayland platform (Debian 12's libglfw3 is GLFW 3.3
# built for X11 only; GLFW 3.4 as Debian 13 ships it has both). Where it applies, every tool
# these scripts use must be there: a missing one fails the test, naming it.
need_wayland() {
    local library version tool
    library=$(ldd "$1" | awk '$1 ~ /^libglfw\.so/ { print $3 }')
    [ -n "$library" ] || fail "$1 does not load a shared GLFW library"
    version=$("$PYTHON" -c 'import ctypes, sys
glfw = ctypes.CDLL(sys.argv[1])
glfw.glfwGetVersionString.restype = ctypes.c_char_p
print(glfw.glfwGetVersionString().decode())' "$library")
    case " $version " in
    *" Wayland "*) ;;
    *)
        echo "$E2E_NAME: not applicable: $library (GLFW $version) has no Wayland platform"
        exit "$NOT_APPLICABLE"
        ;;
    esac
    for tool in sway swaymsg grim setpriv; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
    done
    case ":${ASAN_OPTIONS:-}:" in
    *:detect_leaks=0:*)
        echo "$E2E_NAME: not applicable: the leak check on Wayland: GLFW 3.4's window and its" \
            "libdecor plugin keep memory until exit; the same code of ours is leak-checked on X11"
        ;;
    esac
}

# The compositor. Floating windows as on a desktop (sway would otherwise tile the window to the
# whole output); no borders, so sway's window rectangle is the content area; no XWayland, so
# nothing can reach the window except through Wayland.
write_config() {
    cat >"$1" <<'EOF'
output HEADLESS-1 resolution 1920x1080
xwayland disable
default_border none
default_floating_border none
for_window [title="^Orvanel$"] floating enable
EOF
}

# start_sway: a fresh sway on a private runtime folder (mode 700, as a login session has), and
# the environment that points Wayland clients, swaymsg and grim at it. DISPLAY stays as the
# caller left it: unset, orvanel can only use Wayland.
start_sway() {
    XDG_RUNTIME_DIR=$(mktemp -d "$E2E_WORK/runtime.XXXXXX")
    write_config "$XDG_RUNTIME_DIR/sway.conf"
    run_sway
    poll 30 "sway to open its Wayland socket" has_sway_socket
    WAYLAND_DISPLAY=$(basename "$(sway_socket)")
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
    export XDG_RUNTIME_DIR WAYLAND_DISPLAY SWAYSOCK
    poll 30 "sway to answer on its socket" swaymsg_quiet -t get_version
}

# run_sway [PREFIX...]: starts sway, in front of it PREFIX (a change of user).
run_sway() {
    env -u WAYLAND_DISPLAY -u DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 HOME="$XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        "$@" sway -c "$XDG_RUNTIME_DIR/sway.conf" >"$E2E_WORK/sway.log" 2>&1 &
    wm_pid=$!
}

# sway_socket: prints the Wayland socket sway made; fails while there is none. sway before 1.8
# refuses to run as root: it is then started again as nobody, which must be able to reach its
# runtime folder inside the work folder.
sway_socket() {
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        wait "$wm_pid" || true
        if [ "$(id -u)" -eq 0 ] && grep -q "refusing to start" "$E2E_WORK/sway.log"; then
            chmod 711 "$E2E_WORK"
            chown 65534:65534 "$XDG_RUNTIME_DIR"
            run_sway setpriv --reuid=65534 --regid=65534 --clear-groups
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

has_sway_socket() {
    sway_socket >/dev/null
}

swaymsg_quiet() {
    swaymsg "$@" >/dev/null 2>&1
}

# start_keyboard: keys.py, kept running so the seat has a keyboard before orvanel starts (see
# keys.py). It ends when this script does and its standard input closes.
start_keyboard() {
    local ready=""
    coproc KEYBOARD { exec "$PYTHON" "$WL_DIR/keys.py" 2>"$E2E_WORK/keys.err"; }
    read -r -t 10 -u "${KEYBOARD[0]}" ready || true
    [ "$ready" = ready ] || fail "no virtual keyboard: $(head -c 300 "$E2E_WORK/keys.err")"
}

# type_keys KEY...: types the keys (names as in keys.py, NAME:SECONDS holds one) into the
# focused window and returns once sway has them all.
type_keys() {
    local answer=""
    [ -n "${KEYBOARD[1]:-}" ] || fail "keys.py has ended: $(head -c 300 "$E2E_WORK/keys.err")"
    echo "$*" >&"${KEYBOARD[1]}"
    read -r -t 20 -u "${KEYBOARD[0]}" answer || true
    [ "$answer" = typed ] || fail "keys.py did not type $*: $(head -c 300 "$E2E_WORK/keys.err")"
}

# Replaces lib.sh's: the keys go through keys.py.
press() {
    type_keys "$@"
}

# Replaces lib.sh's: on Wayland GLFW repeats a held key itself, timed from the compositor's delay
# (600 ms) and rate (25 a second), from the poll that reads the press to the poll that reads the
# release, and it counts every repeat that fell due in between, however late it polls. Nothing
# outside orvanel sees them, so no count is printed: the key is held for 2 s, room for about 35
# repeats, which only a frame of more than 1.4 s could cut below the few the test needs.
hold_key() {
    type_keys "$1:2"
}

# The whole start: compositor, keyboard, orvanel, its window.
start_session() {
    start_sway
    start_keyboard
    start_app "$1"
    find_window
}

# window_line: sway's view of orvanel's window, "id width height x y fullscreen app_id name"
# (see window.py); empty while it has none.
window_line() {
    swaymsg -t get_tree | "$PYTHON" "$WL_DIR/window.py" "$app_pid"
}

# Replaces lib.sh's: the window is orvanel's in sway's tree.
window_shown() {
    app_running || fail "orvanel ended before showing a window: $(head -c 300 "$E2E_WORK/app.err")"
    local line
    line=$(window_line)
    win=${line%% *}
    [ -n "$win" ]
}

# Replaces lib.sh's: "WIDTH HEIGHT X Y" of the content area, in the output's logical pixels.
geometry() {
    local width height x y
    read -r _ width height x y _ <<<"$(window_line)"
    echo "$width $height $x $y"
}

# is_fullscreen 0|1: sway's full screen state of the window is as given.
is_fullscreen() {
    local fullscreen
    read -r _ _ _ _ _ fullscreen _ <<<"$(window_line)"
    [ "$fullscreen" = "$1" ]
}

# Replaces lib.sh's: the window's part of the output as grim captures it, in the output's own
# pixels (twice the logical size on an output scaled by 2), in grey, then measured.
shot() {
    local file="$E2E_WORK/$1.pgm" width height x y
    read -r width height x y <<<"$(geometry)"
    grim -g "$x,$y ${width}x$height" -t ppm - | "$MAGICK" ppm:- -colorspace Gray -depth 8 "$file"
    measure "$file"
}

# no_stderr: orvanel has written nothing on standard error.
no_stderr() {
    [ ! -s "$E2E_WORK/app.err" ] || fail "orvanel wrote to stderr: $(head -c 500 "$E2E_WORK/app.err")"
}

# kill_compositor WHAT: kills the compositor (wm_pid) under the running orvanel, then expects
# the ending below; WHAT names the compositor.
kill_compositor() {
    kill -KILL "$wm_pid"
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    expect_lost_display "$1 killed"
}

# expect_lost_display WHAT: once the compositor has been killed (WHAT says how), orvanel ends
# within 10 s, with status 1 and the one line that names the lost connection.
expect_lost_display() {
    local lost
    lost=$(date +%s%N)
    wait_exit 10
    note "$1: exit status $app_status after $((($(date +%s%N) - lost) / 1000000)) ms"
    note "stderr: $(cat "$E2E_WORK/app.err")"
    [ "$app_status" -eq 1 ] || fail "$1: orvanel ended with status $app_status, wanted 1"
    local lines
    lines=$(wc -l <"$E2E_WORK/app.err")
    [ "$lines" -eq 1 ] || fail "$1: stderr has $lines lines, wanted one: $(cat "$E2E_WORK/app.err")"
    grep -Eqx 'orvanel: lost the connection to the Wayland compositor: [^ ].*' "$E2E_WORK/app.err" ||
        fail "$1: stderr is not the expected line: $(cat "$E2E_WORK/app.err")"
}
