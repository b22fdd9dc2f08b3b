# One start that must fail cleanly: the program (or a variant built with broken resources) ends
# with status 1, one line on stderr naming the cause, no crash, no hang, no window left behind.
# The row names the case, one of CASES.
import collections
import os
import re

from tests.e2e import harness
from tests.e2e import steps

# env: the extra environment; limit: the seconds allowed; message: the one stderr line (a
# regular expression matched against the whole line: what it means, with the library's or the
# driver's own words left open); logs: the driver's logs stdout must hold (0: stdout empty).
# Which session a case needs (none, a display, a compositor without a seat) is its row's backend.
Case = collections.namedtuple("Case", "env limit message logs")
_SHADER = re.escape("orvanel: the particle shader program could not be built (the driver's log "
                    "is above, on standard output)")
CASES = {
    # GLFW's reason, whatever its version says ("X11: The DISPLAY environment variable is
    # missing", "Failed to detect any supported platform", ...). At once, but loading alone
    # takes a second in the sanitizer run, with Mesa preloaded, and several on a busy machine.
    "no_display": Case({}, 15, r"orvanel: cannot initialise GLFW: [^ ].*", 0),
    # A driver below OpenGL 4.0 that offers only OpenGL ES 2.0 (a Raspberry Pi 3's, say): no
    # context can run the fountain, and the one line names both shortfalls. The renderer's name
    # and GLFW's reason for the ES context are the driver's and the library's words.
    "no_opengl_es_3": Case(
        {"MESA_GL_VERSION_OVERRIDE": "3.1", "MESA_GLES_VERSION_OVERRIDE": "2.0"}, 40,
        r"orvanel: OpenGL 4\.0 or later is needed, the driver offers 3\.1 \([^)].*\); no OpenGL "
        r"ES 3\.0 context either: [^ ].*", 0),
    # A driver that makes no desktop context at all (the ES-only stack of its test) and whose ES
    # is below 3.0 as well: both tries fail when the window is made, and the one line names
    # both, in GLFW's words for each.
    "no_context_at_all": Case(
        {"MESA_GLES_VERSION_OVERRIDE": "2.0"}, 40,
        r"orvanel: OpenGL 4\.0 or later is needed, the driver made no OpenGL context( \([^)].*\))?;"
        r" no OpenGL ES 3\.0 context either: [^ ].*", 0),
    # The link's log alone, or the compile log and then the link log.
    "link_error": Case({}, 40, _SHADER, 1),
    "compile_error": Case({}, 40, _SHADER, 2),
    "truncated_sprite": Case({}, 40, re.escape('orvanel: cannot load the sprite picture, resource '
                                               '"IMAGE" 103: the picture cannot be decoded'), 0),
    "text_sprite": Case({}, 40, re.escape('orvanel: cannot load the sprite picture, resource '
                                          '"IMAGE" 103: not a picture format that can be read'),
                        0),
    "truncated_icon": Case({}, 40, re.escape('orvanel: cannot load the window icon, resource '
                                             '"IMAGE" 104: the picture cannot be decoded'), 0),
    # weston's headless backend offers no wl_seat, on which GLFW 3.4 crashes inside glfwInit:
    # orvanel looks for a seat first. Loading alone takes a few seconds in the sanitizer run on
    # a busy machine. The display's name is the session's.
    "no_seat": Case({}, 30, 'orvanel: cannot open a window on the Wayland display "{display}": '
                            "the compositor offers no input seat", 0),
}


def check_stdout(stdout, logs):
    """What stdout must hold: nothing, or the driver's logs. Their wording is the driver's and
    changes with it, so only their shape is checked: text, each log ended by an end-of-line; one
    log (the link's), or at least two (the compile log, then the link log). Lines are counted
    without the blank ones: a log that ends in an end-of-line of its own is followed by an empty
    line, which would let the link log alone pass for two."""
    if logs == 0:
        return stdout == ""
    return (stdout.strip() != "" and stdout.endswith("\n")
            and len([line for line in stdout.splitlines() if line.strip()]) >= logs)


def test_failure(backend, arguments):
    (name,) = arguments
    if name not in CASES:
        harness.fail("unknown case %s" % name)
    case = CASES[name]
    message = case.message
    if "{display}" in message:
        message = re.escape(message.format(display=os.environ.get("WAYLAND_DISPLAY", "")))
    harness.note("case " + name)
    line = steps.run_to_failure(backend, case.limit, case.env)
    if not re.fullmatch(message, line):
        harness.fail("stderr is not the expected line: %s" % backend.program_stderr())
    stdout = backend.program.stdout()
    if not check_stdout(stdout, case.logs):
        harness.fail("stdout is not %s: %s" % ("empty" if case.logs == 0 else
                                               "%d logs of the driver" % case.logs, stdout))
    if stdout:
        harness.note("stdout: " + stdout.replace("\n", " "))
    if not backend.window_gone():
        harness.fail("a window of orvanel's is still there after the process ended")
