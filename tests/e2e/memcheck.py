#!/usr/bin/env python3
# The real program under valgrind's memcheck in the X11 session of the end-to-end tests
# (backends/x11.py): run until it has drawn the fountain and a later frame, closed by a close
# request as a user would, and failed on any memory error or definite leak. Registered in ctest
# as ProgramUnderValgrind (label memcheck: ctest --preset memcheck).
#
#   python3 -m tests.e2e.memcheck EXECUTABLE   (in the checkout)
#
# The driver's own errors are suppressed by tests/sanitizers/valgrind.supp; MEMCHECK_FLAGS adds
# valgrind options. Exits 0 when memcheck found nothing, 1 with a line saying what failed.
import os
import re
import shlex
import shutil
import sys
import tempfile

from tests.e2e import harness, steps
from tests.e2e.backends import x11

HERE = os.path.dirname(os.path.abspath(__file__))

SUPPRESSIONS = os.path.join(HERE, "..", "sanitizers", "valgrind.supp")
# llvmpipe under valgrind starts in a minute or two and draws a frame in seconds.
PATIENCE = 300
SHOT_EVERY = 2


def valgrind(log, executable):
    """The command line that runs the executable under memcheck, its report in LOG; 99 is its
    status when memcheck found errors."""
    return (["valgrind", "--leak-check=full", "--show-leak-kinds=definite",
             "--errors-for-leak-kinds=definite", "--keep-debuginfo=yes",
             "--suppressions=" + SUPPRESSIONS, "--error-exitcode=99"]
            + shlex.split(os.environ.get("MEMCHECK_FLAGS", ""))
            + ["--log-file=" + log, executable])


def lit(backend):
    """The window's picture now, when something in it is lit; None while it is black."""
    m = backend.shoot("frame")
    return m if m.count > 0 else None


def run_to_close(backend, log):
    """Starts the program under memcheck, stops its camera (S) so the fountain stays in view,
    waits for the fountain and a later frame, and closes it; its exit status. One picture file
    is shot over and over, every SHOT_EVERY seconds: a frame takes seconds to draw here."""
    backend.program.start(valgrind(log, backend.target), harness.environment({}))
    harness.poll(PATIENCE, "the window under valgrind", lambda: steps.shown(backend))
    backend.window_focus()
    backend.type("s")
    harness.note("window up under valgrind; waiting for the fountain")
    first = harness.poll(PATIENCE, "the fountain drawn under valgrind", lambda: lit(backend),
                         SHOT_EVERY)
    harness.poll(PATIENCE, "a later frame under valgrind",
                 lambda: backend.shoot("frame").digest != first.digest, SHOT_EVERY)
    harness.note("the fountain drawn, and a later frame; closing")
    backend.window_close()
    return backend.program.wait_exit(PATIENCE)


def check_report(status, log):
    with open(log, errors="replace") as f:
        report = f.read()
    sys.stderr.write(report)
    if status != 0:
        harness.fail("orvanel under valgrind ended with status %d (99: memcheck found errors)"
                     % status)
    if "ERROR SUMMARY: 0 errors" not in report:
        harness.fail("memcheck reported errors")
    lost = re.search(r"definitely lost: \S+ bytes", report)
    harness.note("no errors, no definite leak; " + (lost.group(0) if lost else "nothing lost"))


def memcheck(backend, log):
    """The session started, the program run to its close under memcheck, the session ended on
    every way out; then the report checked."""
    try:
        harness.need_tools("valgrind")
        backend.check()
        backend.start()
        status = run_to_close(backend, log)
    finally:
        backend.program.stop()
        backend.stop()
    check_report(status, log)


def main(argv):
    if len(argv) != 1:
        sys.exit("usage: python3 -m tests.e2e.memcheck EXECUTABLE")
    os.environ.setdefault("E2E_NAME", "memcheck")
    work = tempfile.mkdtemp(prefix="orvanel-memcheck.")
    harness.runtime_folder(work)
    backend = x11.X11(work, os.path.abspath(argv[0]))
    try:
        memcheck(backend, backend.path("valgrind.log"))
    except (harness.Failure, harness.NotApplicable) as e:
        print("%s: FAIL: %s" % (harness.name(), e), file=sys.stderr)
        print("%s: pictures and logs kept in %s" % (harness.name(), work), file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
