# What the Wayland backends share (sourced by backends/sway.sh, mutter.sh, kwin.sh and weston.sh):
# whether the program's GLFW can use Wayland at all, the virtual keyboard of keys.py, ImageMagick
# for the compositors' pictures, and how the program must end when its compositor goes away.
# Debian packages needed beyond the X11 tests: libdecor-0-plugin-1-cairo (GLFW 3.4 decorates its
# Wayland windows through libdecor, which without a plugin writes two lines on standard error at
# every start); each backend names its compositor's.
# shellcheck shell=bash

WL_DIR=$(cd "$E2E_DIR/../wayland" && pwd)

# wl_need: ends the run as not applicable, with the reason, when the GLFW library that TARGET
# loads was built without its Wayland platform (Debian 12's libglfw3 is GLFW 3.3 built for X11
# only; GLFW 3.4 as Debian 13 ships it has both).
#
# In the sanitizer run, leaks are not looked for on Wayland; memory errors and undefined behaviour
# still are. GLFW 3.4's Wayland window creation and the libdecor plugin it loads (fontconfig,
# pango) keep memory that nothing frees before exit, and as the plugin is unloaded by then, only
# a full unwind of every allocation names those frames, which makes llvmpipe's start ten times
# slower. Our own code takes the same paths on X11, where the sanitizer run looks for leaks.
wl_need() {
    local library version
    [ -x "$TARGET" ] || fail "$TARGET is not an executable"
    library=$(ldd "$TARGET" | awk '$1 ~ /^libglfw\.so/ { print $3 }')
    [ -n "$library" ] || fail "$TARGET does not load a shared GLFW library"
    version=$("$PYTHON" -c 'import ctypes, sys
glfw = ctypes.CDLL(sys.argv[1])
glfw.glfwGetVersionString.restype = ctypes.c_char_p
print(glfw.glfwGetVersionString().decode())' "$library")
    case " $version " in
    *" Wayland "*) ;;
    *) not_applicable "$library (GLFW $version) has no Wayland platform" ;;
    esac
    need_tools setpriv timeout
    MAGICK=$(command -v magick || command -v convert) ||
        fail "ImageMagick is not installed (scripts/setup.sh installs it); it converts the pictures"
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
        echo "$E2E_NAME: not applicable: the leak check on Wayland: GLFW 3.4's window and its" \
            "libdecor plugin keep memory until exit; the same code of ours is leak-checked on X11"
    fi
    unset DISPLAY  # the program can only use Wayland, unless a backend names an X server again
}

# wl_runtime: a fresh private runtime folder (mode 700, as a login session has) for the
# compositor and its clients.
wl_runtime() {
    XDG_RUNTIME_DIR=$(mktemp -d "$E2E_WORK/runtime.XXXXXX")
    export XDG_RUNTIME_DIR
}

# wl_start_keyboard: keys.py, kept running so the seat has a keyboard before the program starts
# (see keys.py). It ends when the run does and its standard input closes.
wl_start_keyboard() {
    local ready=""
    coproc KEYBOARD { exec "$PYTHON" "$WL_DIR/keys.py" 2>"$E2E_WORK/keys.err"; }
    read -r -t 10 -u "${KEYBOARD[0]}" ready || true
    [ "$ready" = ready ] || fail "no virtual keyboard: $(head -c 300 "$E2E_WORK/keys.err")"
}

# wl_type KEY...: types the keys (names as in keyboard.py, NAME:SECONDS holds one) into the
# focused window and returns once the compositor has them all.
wl_type() {
    local answer=""
    [ -n "${KEYBOARD[1]:-}" ] || fail "keys.py has ended: $(head -c 300 "$E2E_WORK/keys.err")"
    echo "$*" >&"${KEYBOARD[1]}"
    read -r -t 20 -u "${KEYBOARD[0]}" answer || true
    [ "$answer" = typed ] || fail "keys.py did not type $*: $(head -c 300 "$E2E_WORK/keys.err")"
}

# wl_hold KEY: on Wayland GLFW repeats a held key itself, timed from the compositor's delay
# (600 ms) and rate (25 a second), from the poll that reads the press to the poll that reads the
# release, and it counts every repeat that fell due in between, however late it polls. Nothing
# outside the program sees them, so no count is printed: the key is held for 2 s, room for about
# 35 repeats, which only a frame of more than 1.4 s could cut below the few the test needs.
wl_hold() {
    wl_type "$1:2"
}

# wl_lost_display_ending: once the compositor has gone, the program ends within 10 s, with
# status 1 and the one line that names the lost connection.
wl_lost_display_ending() {
    local lost lines
    lost=$(date +%s%N)
    wait_exit 10
    note "compositor gone: exit status $app_status after $(ms_since "$lost") ms"
    note "stderr: $(program_stderr)"
    [ "$app_status" -eq 1 ] || fail "orvanel ended with status $app_status, wanted 1"
    lines=$(program_stderr | wc -l)
    [ "$lines" -eq 1 ] || fail "stderr has $lines lines, wanted one: $(program_stderr)"
    program_stderr | grep -Eqx 'orvanel: lost the connection to the Wayland compositor: [^ ].*' ||
        fail "stderr is not the expected line: $(program_stderr)"
}
