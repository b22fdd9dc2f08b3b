#!/usr/bin/env bash
# The Windows release run under wine as a Windows user runs it: the zip that release.sh made
# (WindowsReleaseZip, this test's fixture) is unpacked into C:\Orvanel of a fresh wine prefix
# (wine's own Windows, no mingw-w64, so a missing DLL cannot hide) and orvanel.exe runs on a
# private Xvfb with openbox, where wine hands OpenGL to Mesa:
#   - a window titled Orvanel, 800 x 600, shows the fountain; S stops the drift and K turns the
#     view, as on Linux; F12 fills the screen and F12 again brings the window back; a close
#     request ends it with status 0 and nothing on stderr;
#   - with an OpenGL 3.3 driver (MESA_GL_VERSION_OVERRIDE=3.3), started as Explorer starts a
#     double-clicked program (ShellExecute, through wine's start: a console of its own), a message
#     box shows the OpenGL message, and after OK the status is 1;
#   - the same from a command prompt (cmd.exe in its console window): no message box, the message
#     on stderr, status 1.
#
#   wine-run.sh SOURCE_DIR WORK_DIR
#
# Run by ctest as WindowsReleaseUnderWine (windows.cmake), with release.sh's WORK_DIR.
# ORVANEL_SKIP_WINDOWS_RELEASE set to a reason makes it print that reason and end as not
# applicable (77). A pristine wine prefix is kept between runs in $ORVANEL_WINDOWS_CACHE (default
# /var/cache/orvanel/windows).
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: wine-run.sh SOURCE_DIR WORK_DIR" >&2
    exit 2
fi
if [ -n "${ORVANEL_SKIP_WINDOWS_RELEASE:-}" ]; then
    echo "WindowsReleaseUnderWine: not applicable: $ORVANEL_SKIP_WINDOWS_RELEASE"
    exit 77
fi
src=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
# shellcheck source=../e2e/lib.sh
source "$src/tests/e2e/lib.sh"
E2E_NAME=WindowsReleaseUnderWine
cache=${ORVANEL_WINDOWS_CACHE:-/var/cache/orvanel/windows}

for tool in wine wineserver; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

# The zip of this ctest run's WindowsReleaseZip.
zips=("$work"/build/dist/orvanel-*-windows-x86_64.zip)
[ -f "${zips[0]}" ] && [ ${#zips[@]} -eq 1 ] ||
    fail "no single release zip in $work/build/dist: WindowsReleaseZip makes it"
zip=${zips[0]}

# --- the prefix --------------------------------------------------------------------------------

# A prefix as wineboot makes it, made once per wine version and kept; each run works on a copy.
pristine_prefix() {
    local pristine
    pristine=$cache/wineprefix-$(wine --version 2>/dev/null | tr -c 'a-zA-Z0-9.\n' -)
    if [ ! -f "$pristine/.ready" ]; then
        note "creating a wine prefix (once; kept in $cache)" >&2
        rm -rf "$pristine.partial"
        mkdir -p "$cache"
        # No display: the first start opens no windows.
        (unset DISPLAY WAYLAND_DISPLAY; export WINEPREFIX=$pristine.partial
            timeout 240 wine wineboot --init >"$work/wineboot.log" 2>&1 || true
            timeout 60 wineserver -w || true)
        [ -f "$pristine.partial/system.reg" ] || fail "wine could not create a prefix: see $work/wineboot.log"
        touch "$pristine.partial/.ready"
        rm -rf "$pristine"
        mv "$pristine.partial" "$pristine"
    fi
    echo "$pristine"
}

unpack() {
    local pristine
    pristine=$(pristine_prefix)
    export WINEPREFIX=$work/prefix WINEDEBUG=-all
    # No offer to install .NET or the HTML engine. And no XInput: GLFW loads it for game
    # controllers (the program uses none) and unloads it in glfwTerminate, and wine 8's XInput
    # keeps a thread of its own that can still run in the unloaded DLL: one close in about fifty,
    # under load, then ends with "Unhandled page fault" inside xinput1_4.dll. GLFW does without it.
    export WINEDLLOVERRIDES="mscoree,mshtml=;xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0=d"
    unset WINEPATH WINEDLLPATH  # nothing but the prefix and the program's folder
    rm -rf "$WINEPREFIX"
    cp -a "$pristine" "$WINEPREFIX"
    folder=$WINEPREFIX/drive_c/Orvanel
    "$PYTHON" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
        "$zip" "$folder" || fail "cannot unpack $zip"
    local strays
    strays=$(find "$WINEPREFIX" -iname 'libstdc++*' -o -iname 'libgcc_s*' -o -iname 'libwinpthread*')
    [ -z "$strays" ] || fail "the prefix holds mingw-w64's DLLs: $strays"
    check_imports "$folder/orvanel.exe" "$folder/FreeImage.dll"
}

# Every DLL that the two binaries import is beside them or in the prefix's system32, which is
# Windows' own as far as wine goes: no DLL of the build machine can be needed.
check_imports() {
    local binary dll
    for binary in "$@"; do
        for dll in $(objdump -p "$binary" | awk '/DLL Name:/ { print $3 }'); do
            [ -n "$(find "$folder" "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll")" ] ||
                fail "$(basename "$binary") needs $dll, which neither the zip nor Windows has"
        done
    done
    note "every DLL the two binaries import is in the zip or Windows' own"
}

# Ends the prefix's wine processes whatever becomes of the script, before lib.sh ends the display.
# Errexit is off in the trap: the "(exit status)" that hands cleanup the status would otherwise
# end the trap before cleanup after a failure.
stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver -k 2>/dev/null || true
}
trap 'status=$?; set +e; stop_wine; (exit $status); cleanup' EXIT

# --- the program -------------------------------------------------------------------------------

# launch NAME COMMAND...: a script that runs COMMAND, started by lib.sh's start_app. The output
# of the run before is emptied first: start_app's own redirection happens in the background.
launch() {
    local name=$1
    shift
    : >"$E2E_WORK/app.out"
    : >"$E2E_WORK/app.err"
    printf '#!/bin/sh\nexec' >"$work/$name.sh"
    printf ' %q' "$@" >>"$work/$name.sh"
    printf '\n' >>"$work/$name.sh"
    chmod +x "$work/$name.sh"
    start_app "$work/$name.sh"
}

# delta "A" "B" FIELD: B's FIELD minus A's.
delta() {
    calc "$(field "$2" "$3") - $(field "$1" "$3")"
}

run_program() {
    launch window wine 'C:\Orvanel\orvanel.exe'
    find_window
    [ "$(xdotool getwindowname "$win")" = Orvanel ] || fail "the window is not titled Orvanel"
    poll 30 "the window to be 800x600" has_geometry "800 600 * *"
    xdotool windowfocus --sync "$win"
    local start
    start=$(frame_fountain)  # S, and the camera drifted back when S came late
    check "$(field "$start" count) >= 200" "only $(field "$start" count) bright pixels: no fountain drawn"
    check_start_picture "$start"
    import -window "$win" "$work/fountain.png"
    note "the fountain drawn: $start (picture in $work/fountain.png)"

    # S: the drift made visible first ('-' drifts backwards, the fountain rises towards the
    # horizon), then S holds the camera: two pictures 1.5 s apart show the base in one place.
    press minus
    shot_until drifting "bottom <= $(field "$start" bottom) - 10" >/dev/null
    press s
    local first second
    first=$(settled stopped)
    sleep 1.5  # a drift of 6 units a second would move the fountain ~50 px in this time
    second=$(settled stopped-later)
    check "($(delta "$first" "$second" bottom))^2 <= 4" \
        "after S the fountain's base moved from $(field "$first" bottom) to $(field "$second" bottom)"
    note "S stops the drift: $first, 1.5 s later $second"

    # K: five turns left, the picture slides right by about 19 px each.
    local turned
    press k k k k k
    turned=$(settled k5 "cx > $(field "$second" cx) + 50")
    check "$(delta "$second" "$turned" cx) < 150 && ($(delta "$second" "$turned" cy))^2 < 100" \
        "five K moved the fountain from $second to $turned"
    note "five K turn the view: $turned"

    read -r _ _ x0 y0 <<<"$(geometry)"
    press F12
    poll 30 "F12 to make the window 1920x1080 at (0,0)" has_geometry "1920 1080 0 0"
    settled full "width == 1920 && height == 1080" >/dev/null
    import -window root "$work/fullscreen.png"
    press F12
    poll 30 "F12 again to bring back 800x600 at ($x0,$y0)" has_geometry "800 600 $x0 $y0"
    settled windowed "width == 800 && height == 600" >/dev/null
    note "F12 fills the screen (picture in $work/fullscreen.png), F12 again brings back 800x600 at ($x0,$y0)"

    wmctrl -c Orvanel
    wait_exit 30
    [ "$app_status" -eq 0 ] || fail "orvanel.exe ended with status $app_status: $(cat "$E2E_WORK/app.err")"
    [ ! -s "$E2E_WORK/app.err" ] || fail "orvanel.exe wrote to stderr: $(cat "$E2E_WORK/app.err")"
    note "a close request ends it with status 0, nothing on stderr"
}

# The message box's text, as wine's message box logs it on its msgbox channel (wine 8's box has
# no Ctrl+C to copy it out).
opengl_message='orvanel: OpenGL 4\.0 or later is needed, the driver offers 3\.3 \([^)].*\)'
box_logged() {
    app_running || fail "orvanel.exe ended before showing a message box: $(tail -c 300 "$E2E_WORK/app.err")"
    grep -Eq "MSGBOX_OnInit L\"$opengl_message\"" "$E2E_WORK/app.err"
}

console_closed() {
    ! xdotool search --onlyvisible --name '^C:\\Orvanel\\orvanel\.exe$' >/dev/null
}

# wine's start itself failed: under load its ShellExecuteEx now and then gives up ("Internal
# error") before anything of ours has run.
start_failed() {
    grep -qs 'ShellExecuteEx failed' "$E2E_WORK/app.out" "$E2E_WORK/app.err"
}

start_failed_or() {
    start_failed || "$@"
}

# start_via_shell NAME CONDITION COMMAND...: launches COMMAND, a wine start, and polls CONDITION
# for up to 60 s. A start that fails by itself is made again, at most three times.
start_via_shell() {
    local name=$1 condition=$2 attempt
    shift 2
    for attempt in 1 2 3; do
        launch "$name" "$@"
        poll 60 "$name: $condition" start_failed_or "$condition"
        start_failed || return 0
        wait_exit 30
        note "$name: wine's start failed before orvanel.exe ran: $(tr -d '\r' <"$E2E_WORK/app.err" | tail -n 1)"
    done
    fail "$name: wine's start failed three times"
}

# Explorer starts a double-clicked program with ShellExecute and no console of its own; so does
# wine's start, whose /wait hands back the program's exit status. A console program gets a new
# console from it, a window titled with the program's path.
run_as_double_click() {
    start_via_shell double-click box_logged env MESA_GL_VERSION_OVERRIDE=3.3 WINEDEBUG=-all,+msgbox \
        wine start /wait /d 'C:\Orvanel' 'C:\Orvanel\orvanel.exe'
    poll 30 "the message box on the screen" window_shown
    xdotool search --onlyvisible --name '^C:\\Orvanel\\orvanel\.exe$' >/dev/null ||
        fail "orvanel.exe has no console window of its own"
    import -window root "$work/message-box.png"
    note "a message box on the screen beside the program's console: $(grep -Eo "$opengl_message" "$E2E_WORK/app.err") (picture in $work/message-box.png)"
    xdotool windowactivate --sync "$win"
    xdotool key Return
    wait_exit 30
    [ "$app_status" -eq 1 ] || fail "after OK on the message box the status is $app_status, not 1"
    poll 30 "the program's console to close" console_closed
    note "after OK the program ended with status 1 and its console closed"
}

# From a command prompt the message stays in the prompt's console, so no box waits for OK: the
# program ends by itself.
ended_without_box() {
    ! grep -q MSGBOX_OnInit "$E2E_WORK/app.err" || fail "a message box appeared in a command prompt"
    not_running
}

run_from_command_prompt() {
    rm -f "$folder/stderr.txt"
    start_via_shell command-prompt ended_without_box env MESA_GL_VERSION_OVERRIDE=3.3 \
        WINEDEBUG=-all,+msgbox wine start /wait cmd /c 'C:\Orvanel\orvanel.exe 2>C:\Orvanel\stderr.txt'
    wait_exit 1
    [ "$app_status" -eq 1 ] || fail "from a command prompt the status is $app_status, not 1"
    [ -f "$folder/stderr.txt" ] || fail "the command prompt left no stderr.txt"
    tr -d '\r' <"$folder/stderr.txt" | grep -Eqx "$opengl_message" ||
        fail "stderr in the command prompt is not the OpenGL message: $(cat "$folder/stderr.txt")"
    note "from a command prompt: no message box, the message on stderr, status 1"
}

unpack
start_display
start_wm
note "running orvanel.exe under $(wine --version 2>/dev/null) from C:\\Orvanel"
run_program
run_as_double_click
run_from_command_prompt
note "PASS"
