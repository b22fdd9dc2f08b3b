# A start of the Windows program that must fail, on a driver the row's argument names (one of
# CASES), as Windows users start it:
#   - double-clicked: Explorer starts it with ShellExecute and no console of its own (here wine's
#     start, whose /wait hands back the exit status); the program gets a console window of its
#     own, a message box shows the one-line message, and after OK the status is 1 and the console
#     closes;
#   - from a command prompt (cmd.exe in its console window): no message box, the message on
#     stderr, status 1.
# Only the wine backend runs it; it starts wine itself, in the backend's prefix.
import collections
import os
import re

from tests.e2e import harness

# env: what the driver needs beside the row's profile; message: the one line, a regular
# expression matched against the whole line (the driver's and the library's words left open), as
# the message box shows it and wine's message box logs it on its msgbox channel (wine 8's box has
# no Ctrl+C to copy it out). The Windows program has no fallback to OpenGL ES.
Case = collections.namedtuple("Case", "env message")
CASES = {
    # A driver below OpenGL 4.0.
    "opengl_3_3": Case({"MESA_GL_VERSION_OVERRIDE": "3.3"},
                       r"orvanel: OpenGL 4\.0 or later is needed, the driver offers 3\.3 "
                       r"\([^)].*\)"),
    # A driver that makes no desktop context at all (the row's ES-only profile): wine's WGL can
    # make none, so GLFW opens no window, in its own words.
    "no_context": Case({}, r"orvanel: cannot open a window: [^ ].*"),
}
# xdotool's pattern for the title of the program's own console window.
CONSOLE_TITLE = r"^C:\\Orvanel\\orvanel\.exe$"


def box_text(backend):
    """The message box's text as wine logged it, a whole line; None before it has."""
    found = re.search(r'MSGBOX_OnInit L"(.*)"\r?\n', backend.program.stderr())
    return found.group(1) if found else None


def box_logged(backend, case):
    """Whether the message box has shown, failing at once on another text than the case's."""
    if not backend.program.running():
        harness.fail("orvanel.exe ended before showing a message box: %s"
                     % harness.tail(backend.program.err))
    text = box_text(backend)
    if text is not None and not re.fullmatch(case.message, text):
        harness.fail("the message box says: %s" % text)
    return text is not None


def console_shown():
    return harness.succeeds(["xdotool", "search", "--onlyvisible", "--name", CONSOLE_TITLE])


def start_failed(backend):
    """wine's start itself failed: under load its ShellExecuteEx now and then gives up
    ("Internal error") before anything of ours has run."""
    return any("ShellExecuteEx failed" in text
               for text in (backend.program.stdout(), backend.program.stderr()))


def start_via_shell(backend, case, name, what, condition, args):
    """Starts `wine ARGS` on the case's driver, a wine start, and polls `condition` for up to
    60 s. A start that fails by itself is made again, at most three times."""
    env = dict(case.env, WINEDEBUG="-all,+msgbox")
    for _ in range(3):
        backend.wine_start(args, env)
        harness.poll(60, "%s: %s" % (name, what),
                     lambda: start_failed(backend) or condition(backend))
        if not start_failed(backend):
            return
        backend.program.wait_exit(30)
        last = backend.program.stderr().replace("\r", "").splitlines() or [""]
        harness.note("%s: wine's start failed before orvanel.exe ran: %s" % (name, last[-1]))
    harness.fail("%s: wine's start failed three times" % name)


def run_as_double_click(backend, case):
    start_via_shell(backend, case, "double-click", "the message box logged",
                    lambda backend: box_logged(backend, case),
                    ["start", "/wait", "/d", "C:\\Orvanel", "C:\\Orvanel\\orvanel.exe"])
    harness.poll(30, "the message box on the screen", backend.window_shown)
    if not console_shown():
        harness.fail("orvanel.exe has no console window of its own")
    picture = backend.path("message-box.png")
    harness.run(["import", "-window", "root", picture])
    harness.note("a message box on the screen beside the program's console: %s (picture in %s)"
                 % (box_text(backend), picture))
    harness.run(["xdotool", "windowactivate", "--sync", backend.win])
    harness.run(["xdotool", "key", "Return"])
    status = backend.program.wait_exit(30)
    if status != 1:
        harness.fail("after OK on the message box the status is %d, not 1" % status)
    harness.poll(30, "the program's console to close", lambda: not console_shown())
    harness.note("after OK the program ended with status 1 and its console closed")


def ended_without_box(backend):
    """From a command prompt the message stays in the prompt's console, so no box waits for
    OK: the program ends by itself."""
    if "MSGBOX_OnInit" in backend.program.stderr():
        harness.fail("a message box appeared in a command prompt")
    return not backend.program.running()


def run_from_command_prompt(backend, case):
    stderr_file = os.path.join(backend.folder, "stderr.txt")
    if os.path.exists(stderr_file):
        os.remove(stderr_file)
    start_via_shell(backend, case, "command-prompt", "orvanel.exe to end without a message box",
                    ended_without_box,
                    ["start", "/wait", "cmd", "/c",
                     "C:\\Orvanel\\orvanel.exe 2>C:\\Orvanel\\stderr.txt"])
    status = backend.program.wait_exit(1)
    if status != 1:
        harness.fail("from a command prompt the status is %d, not 1" % status)
    if not os.path.isfile(stderr_file):
        harness.fail("the command prompt left no stderr.txt")
    with open(stderr_file, "rb") as f:
        text = f.read().decode(errors="replace")
    if not any(re.fullmatch(case.message, line)
               for line in text.replace("\r", "").split("\n")):
        harness.fail("stderr in the command prompt is not the expected line: %s" % text)
    harness.note("from a command prompt: no message box, the message on stderr, status 1")


def test_windows_failure_box(backend, arguments):
    (name,) = arguments
    if name not in CASES:
        harness.fail("unknown case %s" % name)
    harness.note("case " + name)
    run_as_double_click(backend, CASES[name])
    run_from_command_prompt(backend, CASES[name])
