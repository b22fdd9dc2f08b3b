#!/usr/bin/env python3
# Runs one row of the end-to-end matrix (matrix.py) under pytest: the row's backend session
# started once, then each of its scenarios in turn, stopping at the first failure. This is what
# ctest and the package test call.
#
#   python3 -m tests.e2e.run ROW TARGET [--file NAME=PATH]...   (in the checkout)
#
# TARGET is what the row's backend runs (an executable, the Windows release's work folder, a
# Debian root with the package installed); each --file names a file the row's arguments refer
# to. Exits 0 when every scenario passed, 77 (ctest's skipped) when the run cannot take place
# here, each reason said on a line "NAME: not applicable: REASON", and 1 on a failure. E2E_NAME
# (default: ROW) prefixes every line.
import os
import shutil
import sys

import pytest

from tests.e2e import backends, harness, matrix

HERE = os.path.dirname(os.path.abspath(__file__))

class Outcomes:
    """The scenarios' results, as pytest reports them."""

    def __init__(self):
        self.passed, self.failed, self.skipped = [], [], []

    def pytest_runtest_logreport(self, report):
        if report.failed:
            self.failed.append(report.nodeid)
            # The one line a failure is known by, as ctest's log and stress-e2e.sh look for it.
            harness.note("FAIL: " + failure_line(report))
        elif report.skipped:
            reason = report.longrepr[2] if isinstance(report.longrepr, tuple) else str(report)
            self.skipped.append(reason[len("Skipped: "):] if reason.startswith("Skipped: ")
                                else reason)
        elif report.when == "call":
            self.passed.append(report.nodeid)


def failure_line(report):
    """A failed scenario's message: a harness.Failure's own words, or the error pytest names."""
    crash = getattr(report.longrepr, "reprcrash", None)
    message = crash.message if crash else str(report.longrepr).splitlines()[-1]
    for prefix in ("harness.Failure: ", "Failure: "):
        if message.startswith(prefix):
            return message[len(prefix):]
    return message


def with_bus(row, argv):
    """Re-runs this under a D-Bus session bus of its own, ended with the run, where the row's
    session needs one. Without dbus-run-session the run goes on without one: the backend's
    check says first whether the session can run here at all (a GLFW without Wayland on Debian
    12, where set-up installs no D-Bus tools), and otherwise fails naming the missing tool."""
    if backends.load(row.backend).NEEDS_BUS and not os.environ.get("ORVANEL_E2E_BUS"):
        if shutil.which("dbus-run-session") is None:
            return
        os.environ["ORVANEL_E2E_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, "-m",
                                       "tests.e2e.run"] + argv)


def main(argv):
    if len(argv) < 2 or argv[0].startswith("-"):
        sys.exit("usage: python3 -m tests.e2e.run ROW TARGET [--file NAME=PATH]...")
    try:
        row = matrix.find(argv[0])
    except KeyError:
        sys.exit("run.py: no row %s in matrix.py" % argv[0])
    os.environ.setdefault("E2E_NAME", row.name)
    for pair in row.env:
        key, _, value = pair.partition("=")
        os.environ[key] = value
    with_bus(row, argv)
    files = []
    rest = argv[2:]
    while rest:
        if rest[0] != "--file" or len(rest) < 2:
            sys.exit("usage: python3 -m tests.e2e.run ROW TARGET [--file NAME=PATH]...")
        files += ["--file", rest[1]]
        rest = rest[2:]
    outcomes = Outcomes()
    code = pytest.main([os.path.join(HERE, "scenarios"), "--rootdir", HERE, "-c",
                        os.path.join(HERE, "pytest.ini"), "--row", row.name,
                        "--target", argv[1]] + files, plugins=[outcomes])
    if outcomes.failed or code not in (pytest.ExitCode.OK, pytest.ExitCode.NO_TESTS_COLLECTED):
        return 1
    if outcomes.skipped:
        for reason in sorted(set(outcomes.skipped)):
            harness.note("not applicable: " + reason)
        return harness.NOT_APPLICABLE
    if not outcomes.passed:
        harness.note("FAIL: no scenario ran")
        return 1
    harness.note("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
