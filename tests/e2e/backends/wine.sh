# The wine backend: the Windows release as a Windows user runs it. The zip that
# tests/windows/release.sh made in TARGET (its work folder) is unpacked into C:\Orvanel of a
# fresh wine prefix (wine's own Windows, no mingw-w64, so a missing DLL cannot hide), and
# orvanel.exe runs on a private Xvfb with openbox (lib/xserver.sh), where wine hands OpenGL to
# Mesa and shows the program's windows as X11 windows. ORVANEL_SKIP_WINDOWS_RELEASE set to a
# reason makes the run not applicable. A pristine prefix is kept between runs in
# $ORVANEL_WINDOWS_CACHE (default /var/cache/orvanel/windows).
# shellcheck shell=bash
source "$E2E_DIR/lib/xserver.sh"
source "$E2E_DIR/lib/xwindow.sh"  # the window half of the contract
SCREEN="1920 1080"
WINE_FOLDER=""

backend_check() {
    [ -z "${ORVANEL_SKIP_WINDOWS_RELEASE:-}" ] || not_applicable "$ORVANEL_SKIP_WINDOWS_RELEASE"
    x_need_tools
    need_tools wine wineserver objdump
    local zips=("$TARGET"/build/dist/orvanel-*-windows-x86_64.zip)
    [ -f "${zips[0]}" ] && [ ${#zips[@]} -eq 1 ] ||
        fail "no single release zip in $TARGET/build/dist: WindowsReleaseZip makes it"
    WINE_ZIP=${zips[0]}
}

backend_supports() {
    case "$1" in
    desktop_entry) echo "Windows ties a program to its Start menu entry by its path, not its window" ;;
    scaled_output) echo "Xvfb's screen has no scale of its own" ;;
    lost_display | lost_display_in_frame) echo "what a lost X server does to a Windows program is wine's" ;;
    failure) echo "the Windows start-up failure runs as windows_failure_box" ;;
    *) return 0 ;;
    esac
    return 1
}

# wine_pristine_prefix: a prefix as wineboot makes it, made once per wine version and kept; each
# run works on a copy. Prints its path.
wine_pristine_prefix() {
    local cache=${ORVANEL_WINDOWS_CACHE:-/var/cache/orvanel/windows} pristine
    pristine=$cache/wineprefix-$(wine --version 2>/dev/null | tr -c 'a-zA-Z0-9.\n' -)
    if [ ! -f "$pristine/.ready" ]; then
        note "creating a wine prefix (once; kept in $cache)" >&2
        rm -rf "$pristine.partial"
        mkdir -p "$cache"
        # No display: the first start opens no windows.
        (unset DISPLAY WAYLAND_DISPLAY; export WINEPREFIX=$pristine.partial
            timeout 240 wine wineboot --init >"$E2E_WORK/wineboot.log" 2>&1 || true
            timeout 60 wineserver -w || true)
        [ -f "$pristine.partial/system.reg" ] ||
            fail "wine could not create a prefix: $(tail -c 300 "$E2E_WORK/wineboot.log")"
        touch "$pristine.partial/.ready"
        rm -rf "$pristine"
        mv "$pristine.partial" "$pristine"
    fi
    echo "$pristine"
}

# wine_unpack: a fresh prefix with the zip in C:\Orvanel.
wine_unpack() {
    local pristine strays
    pristine=$(wine_pristine_prefix)
    export WINEPREFIX=$E2E_WORK/prefix WINEDEBUG=-all
    # No offer to install .NET or the HTML engine. And no XInput: GLFW loads it for game
    # controllers (the program uses none) and unloads it in glfwTerminate, and wine 8's XInput
    # keeps a thread of its own that can still run in the unloaded DLL: one close in about fifty,
    # under load, then ends with "Unhandled page fault" inside xinput1_4.dll. GLFW does without it.
    export WINEDLLOVERRIDES="mscoree,mshtml=;xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0=d"
    unset WINEPATH WINEDLLPATH  # nothing but the prefix and the program's folder
    cp -a "$pristine" "$WINEPREFIX"
    WINE_FOLDER=$WINEPREFIX/drive_c/Orvanel
    "$PYTHON" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
        "$WINE_ZIP" "$WINE_FOLDER" || fail "cannot unpack $WINE_ZIP"
    strays=$(find "$WINEPREFIX" -iname 'libstdc++*' -o -iname 'libgcc_s*' -o -iname 'libwinpthread*')
    [ -z "$strays" ] || fail "the prefix holds mingw-w64's DLLs: $strays"
    wine_check_imports "$WINE_FOLDER/orvanel.exe" "$WINE_FOLDER/FreeImage.dll"
}

# wine_check_imports BINARY...: every DLL they import is beside them or in the prefix's
# system32, which is Windows' own as far as wine goes: no DLL of the build machine can be needed.
wine_check_imports() {
    local binary dll
    for binary in "$@"; do
        for dll in $(objdump -p "$binary" | awk '/DLL Name:/ { print $3 }'); do
            [ -n "$(find "$WINE_FOLDER" "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll")" ] ||
                fail "$(basename "$binary") needs $dll, which neither the zip nor Windows has"
        done
    done
    note "every DLL the two binaries import is in the zip or Windows' own"
}

session_start() {
    wine_unpack
    x_start_display
    x_start_wm
    note "running orvanel.exe under $(wine --version 2>/dev/null) from C:\\Orvanel"
}

# The prefix's wine processes end before the display.
session_stop() {
    [ -z "${WINEPREFIX:-}" ] || timeout 30 wineserver -k 2>/dev/null || true
    x_stop
}

program_start() {
    start_app env "$@" wine 'C:\Orvanel\orvanel.exe'
}

program_stderr() { cat "$E2E_WORK/app.err"; }
window_identity() { echo "$(x_title) -"; }
window_checks() { :; }  # the icon and version Explorer shows are WindowsReleaseZip's
