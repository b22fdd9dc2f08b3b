# What several scenarios do with the program in a session backend (contract.Backend): open it
# and wait for its window, close it as the session's close button does, run a start that must
# fail to its one line, wait for the window's size and state. Each ending is written once here.
import re
import time

from tests.e2e import harness


def shown(backend):
    """The backend's window_shown, failing at once when the program has ended instead."""
    if not backend.program.running():
        harness.fail("orvanel ended before showing a window: %s" % backend.program_stderr()[:300])
    return backend.window_shown()


def open_program(backend, env=None):
    """Starts the program, waits for its window and focuses it. S goes out at once: the camera
    drifts 6 units a second from the first tick, and a key sent now is usually read by the first
    frame, before any tick has run (pictures.frame_fountain copes when it is not)."""
    started = time.monotonic()
    backend.program_start(env)
    harness.poll(120, "a window of orvanel's", lambda: shown(backend))
    harness.note("window shown after %d ms" % harness.ms_since(started))
    backend.window_focus()
    backend.type("s")


def no_stderr(backend):
    text = backend.program_stderr()
    if text:
        harness.fail("orvanel wrote to stderr: %s" % text[:500])


def close_program(backend):
    """A close request through the session ends the program with status 0, nothing on standard
    error, and no window left."""
    asked = time.monotonic()
    backend.window_close()
    status = backend.program.wait_exit(30)
    harness.note("closed by the session: exit status %d after %d ms"
                 % (status, harness.ms_since(asked)))
    if status != 0:
        harness.fail("orvanel ended with status %d after a close request" % status)
    no_stderr(backend)
    harness.poll(10, "orvanel's window to go", backend.window_gone)


def ending(backend, what, seconds, since=None):
    """Waits up to `seconds` for the program to end, notes how it ended (`what`, then its status
    and the milliseconds since `since` or since the call) and returns its status and its one line
    on standard error: a signal (a status of 128 and up: a crash) or any other number of lines
    fails."""
    since = time.monotonic() if since is None else since
    status = backend.program.wait_exit(seconds)
    stderr = backend.program_stderr()
    harness.note("%s: exit status %d after %d ms" % (what, status, harness.ms_since(since)))
    harness.note("stderr: " + stderr)
    if status >= 128:
        harness.fail("orvanel died of signal %d" % (status - 128))
    lines = stderr.splitlines()
    if len(lines) != 1:
        harness.fail("stderr has %d lines, wanted one: %s" % (len(lines), stderr))
    return status, lines[0]


def run_to_failure(backend, limit, env=None):
    """Starts the program with that environment, a start that must fail cleanly. It must end by
    itself (still running after LIMIT + 10 s is a hang), as `ending` says, with status 1 and
    within LIMIT seconds; what its one line says is the caller's. Returns that line."""
    started = time.monotonic()
    backend.program_start(env)
    while backend.program.running():
        if time.monotonic() - started >= limit + 10:
            harness.fail("orvanel hung: still running after %d s" % (limit + 10))
        time.sleep(0.1)
    elapsed_ms = harness.ms_since(started)
    status, line = ending(backend, "ended by itself", 1, started)
    if status != 1:
        harness.fail("exit status %d, wanted 1" % status)
    if elapsed_ms >= limit * 1000:
        harness.fail("took %d ms, more than %d s" % (elapsed_ms, limit))
    return line


def lost_connection_ending(backend, pattern):
    """After the compositor has gone: the program ends within 10 s, with status 1 and one line
    on stderr matching `pattern` whole."""
    status, line = ending(backend, "compositor gone", 10)
    if status != 1:
        harness.fail("orvanel ended with status %d, wanted 1" % status)
    if not re.fullmatch(pattern, line):
        harness.fail("stderr is not the expected line: %s" % line)


def has_geometry(backend, width=None, height=None, x=None, y=None):
    """The content area is so; None leaves one of the four open."""
    got = backend.window_geometry()
    return all(w is None or w == g for w, g in zip((width, height, x, y), got))


def wait_geometry(backend, what, width=None, height=None, x=None, y=None):
    """Fails saying the geometry the window has instead: a wrong size tells another fault than
    a wrong place."""
    try:
        harness.poll(30, what, lambda: has_geometry(backend, width, height, x, y))
    except harness.Failure as e:
        harness.fail("%s; the window is (width height x y) %s" % (e, backend.window_geometry()))


def wait_fullscreen(backend, what, state):
    harness.poll(30, what, lambda: backend.window_fullscreen() == state)
