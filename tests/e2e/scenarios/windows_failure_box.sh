# A start of the Windows program that must fail, with an OpenGL 3.3 driver
# (MESA_GL_VERSION_OVERRIDE=3.3), as Windows users start it:
#   - double-clicked: Explorer starts it with ShellExecute and no console of its own (here wine's
#     start, whose /wait hands back the exit status); the program gets a console window of its
#     own, a message box shows the OpenGL message, and after OK the status is 1 and the console
#     closes;
#   - from a command prompt (cmd.exe in its console window): no message box, the message on
#     stderr, status 1.
# Only the wine backend runs it; it starts wine itself, with the backend's prefix.
# shellcheck shell=bash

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

# start_via_shell NAME CONDITION COMMAND...: starts COMMAND, a wine start, and polls CONDITION
# for up to 60 s. A start that fails by itself is made again, at most three times.
start_via_shell() {
    local name=$1 condition=$2 attempt
    shift 2
    for attempt in 1 2 3; do
        start_app "$@"
        poll 60 "$name: $condition" start_failed_or "$condition"
        start_failed || return 0
        wait_exit 30
        note "$name: wine's start failed before orvanel.exe ran: $(tr -d '\r' <"$E2E_WORK/app.err" | tail -n 1)"
    done
    fail "$name: wine's start failed three times"
}

run_as_double_click() {
    start_via_shell double-click box_logged env MESA_GL_VERSION_OVERRIDE=3.3 WINEDEBUG=-all,+msgbox \
        wine start /wait /d 'C:\Orvanel' 'C:\Orvanel\orvanel.exe'
    poll 30 "the message box on the screen" window_shown
    xdotool search --onlyvisible --name '^C:\\Orvanel\\orvanel\.exe$' >/dev/null ||
        fail "orvanel.exe has no console window of its own"
    import -window root "$E2E_WORK/message-box.png"
    note "a message box on the screen beside the program's console:" \
        "$(grep -Eo "$opengl_message" "$E2E_WORK/app.err") (picture in $E2E_WORK/message-box.png)"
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
    rm -f "$WINE_FOLDER/stderr.txt"
    start_via_shell command-prompt ended_without_box env MESA_GL_VERSION_OVERRIDE=3.3 \
        WINEDEBUG=-all,+msgbox wine start /wait cmd /c 'C:\Orvanel\orvanel.exe 2>C:\Orvanel\stderr.txt'
    wait_exit 1
    [ "$app_status" -eq 1 ] || fail "from a command prompt the status is $app_status, not 1"
    [ -f "$WINE_FOLDER/stderr.txt" ] || fail "the command prompt left no stderr.txt"
    tr -d '\r' <"$WINE_FOLDER/stderr.txt" | grep -Eqx "$opengl_message" ||
        fail "stderr in the command prompt is not the OpenGL message: $(cat "$WINE_FOLDER/stderr.txt")"
    note "from a command prompt: no message box, the message on stderr, status 1"
}

scenario_windows_failure_box() {
    run_as_double_click
    run_from_command_prompt
}
