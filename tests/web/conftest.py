# The site's tests under pytest: the engine and the built site from the command line, the site's
# server and the work folder for the pictures, each made once for the run. What the engine
# cannot do is the matrix's (tests/e2e/matrix.py's ENGINES), said in the same words as the
# desktop's runs on a line "NAME: not applicable: ...".
#
#   pytest -c tests/web/pytest.ini tests/web --engine ENGINE --site SITE_DIR [pytest's options]
import os
import shutil
import tempfile

import pytest

from tests.e2e import harness, matrix
from tests.web import browser

# What scripts/web.sh --build-only leaves in the site's folder.
SITE_FILES = ("index.html", "page.js", "icon.png", "orvanel.js", "orvanel.wasm", "manifest.json",
              "icon-192.png", "icon-512.png", "icon-maskable.png", "sw.js")


def pytest_addoption(parser):
    parser.addoption("--engine", choices=browser.ENGINES, help="the browser engine to drive")
    parser.addoption("--site", help="the built site's folder (build-web/site)")


def pytest_configure(config):
    if not config.getoption("engine") or not config.getoption("site"):
        raise pytest.UsageError("the site's tests need --engine (%s) and --site SITE_DIR"
                                % "|".join(browser.ENGINES))
    os.environ.setdefault("E2E_NAME", "site_test")
    config.orvanel_web = {"work": tempfile.mkdtemp(prefix="orvanel-web."), "failed": False}


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    if outcome.get_result().failed:
        item.config.orvanel_web["failed"] = True


def pytest_unconfigure(config):
    """The pictures are kept when a test failed, or when ORVANEL_WEB_KEEP is set."""
    run = getattr(config, "orvanel_web", None)
    if run is None:
        return
    if run["failed"] or os.environ.get("ORVANEL_WEB_KEEP"):
        print("%s: screenshots kept in %s" % (harness.name(), run["work"]))
    else:
        shutil.rmtree(run["work"], ignore_errors=True)


@pytest.fixture(scope="session")
def engine(request):
    return request.config.getoption("engine")


@pytest.fixture(scope="session")
def site_dir(request):
    folder = request.config.getoption("site")
    missing = [n for n in SITE_FILES if not os.path.isfile(os.path.join(folder, n))]
    if missing:
        pytest.fail("%s has no %s: build it with scripts/web.sh --build-only"
                    % (folder, missing[0]), pytrace=False)
    return folder


@pytest.fixture(scope="session")
def server(site_dir):
    """The site on 127.0.0.1, its pages with the console's recorder (browser.RECORDER)."""
    site = browser.Server(site_dir, record=True)
    yield site
    site.close()


@pytest.fixture(scope="session")
def work(request):
    """The folder the run's pictures and copies of the site go in."""
    return request.config.orvanel_web["work"]


class Parts:
    """What the engine can do of what some engine cannot (matrix.ENGINES)."""

    def __init__(self, engine):
        self.engine = engine

    def missing(self, part, what):
        """True, saying why on a "not applicable" line, when the engine cannot do `part`;
        `what` names what the test leaves out for it."""
        reason = matrix.engine_supports(self.engine, part)
        if reason:
            # On a line of its own: pytest may have written the test's name without an end of
            # line, and scripts/test.sh reads the reason from the line's start.
            print()
            harness.note("not applicable: %s in %s: %s" % (what, self.engine, reason))
        return reason is not None

    def need(self, part, what):
        """Skips the whole test, saying why, when the engine cannot do `part`."""
        if self.missing(part, what):
            pytest.skip("%s in %s: %s" % (what, self.engine,
                                          matrix.engine_supports(self.engine, part)))


@pytest.fixture(scope="session")
def parts(engine):
    return Parts(engine)
