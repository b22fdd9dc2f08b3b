# The end-to-end tests under pytest: one matrix row a run (run.py names it with --row). The row's
# scenarios (scenarios/test_NAME.py, each one test function) are collected in its order, and the
# `backend` fixture gives each the row's session backend, checked and started once for the run
# and stopped on every way out. A run the backend cannot hold here is skipped, saying why.
import os
import shutil
import tempfile

import pytest

from tests.e2e import backends
from tests.e2e import harness
from tests.e2e import matrix


def pytest_addoption(parser):
    parser.addoption("--row", help="the matrix row to run (matrix.py)")
    parser.addoption("--target", help="what the row's backend runs")
    parser.addoption("--file", action="append", default=[],
                     help="NAME=PATH: a file the row's scenario arguments name as {NAME}")


class Run:
    """The row, its work folder and its backend, for the whole pytest session."""

    def __init__(self, config):
        self.row = matrix.find(config.getoption("row"))
        self.target = config.getoption("target")
        self.files = harness.pairs(config.getoption("file"))
        self.work = tempfile.mkdtemp(prefix="orvanel-e2e.")
        self.failed = False
        self.backend = None

    def arguments(self, scenario):
        for name, *arguments in self.row.scenarios:
            if name == scenario:
                return [a.format(**self.files) for a in arguments]
        raise KeyError(scenario)


def pytest_configure(config):
    if config.getoption("row"):
        config.orvanel_run = Run(config)


def pytest_collection_modifyitems(session, config, items):
    """Keeps the row's scenarios, in the row's order."""
    run = getattr(config, "orvanel_run", None)
    if run is None:
        return
    by_name = {item.name[len("test_"):]: item for item in items}
    missing = [name for name, *_ in run.row.scenarios if name not in by_name]
    if missing:
        raise pytest.UsageError("no scenario %s in scenarios/" % " ".join(missing))
    items[:] = [by_name[name] for name, *_ in run.row.scenarios]


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    if outcome.get_result().failed:
        item.config.orvanel_run.failed = True


@pytest.hookimpl(hookwrapper=True)
def pytest_pyfunc_call(pyfuncitem):
    """A scenario that finds it cannot run here ends as skipped, with its reason."""
    outcome = yield
    if outcome.excinfo and issubclass(outcome.excinfo[0], harness.NotApplicable):
        pytest.skip(str(outcome.excinfo[1]))


@pytest.fixture(scope="session")
def backend(request):
    """The row's backend with its session started: not applicable where the row or the backend
    cannot run here, or the backend cannot do one of the row's scenarios."""
    run = request.config.orvanel_run
    row = run.row
    harness.runtime_folder(run.work)
    try:
        if row.not_here:
            harness.not_applicable(row.not_here)
        run.backend = backends.load(row.backend)(run.work, run.target)
        run.backend.check()
        for name, *_ in row.scenarios:
            reason = matrix.supports(row.backend, name)
            if reason:
                harness.not_applicable("%s on %s: %s" % (name, row.backend, reason))
    except harness.NotApplicable as e:
        pytest.skip(str(e))
    try:
        run.backend.start()
        yield run.backend
    finally:
        run.backend.program.stop()
        run.backend.stop()


@pytest.fixture
def arguments(request):
    """The row's arguments for the scenario being run."""
    return request.config.orvanel_run.arguments(request.node.name[len("test_"):])


@pytest.fixture
def supports(request):
    """supports(WHAT): None when the row's backend can do WHAT, else why not."""
    row = request.config.orvanel_run.row
    return lambda what: matrix.supports(row.backend, what)


def pytest_unconfigure(config):
    """The work folder (pictures, logs) is kept when the run fails, or when E2E_KEEP is set, so
    the pictures can be looked at."""
    run = getattr(config, "orvanel_run", None)
    if run is None:
        return
    if run.failed or os.environ.get("E2E_KEEP"):
        print("%s: pictures (grey PGM) and logs kept in %s" % (harness.name(), run.work))
    else:
        shutil.rmtree(run.work, ignore_errors=True)
