#!/usr/bin/env python3
# WebKitGTK as browser.py's contract asks: Debian's WebKitWebDriver (webkit2gtk-driver) starts
# its MiniBrowser under automation on the X display (Xvfb in the tests) and is driven over plain
# W3C WebDriver, HTTP and JSON. Neither reports the page's console: complaints() reads the record
# the test server puts in the page (browser.RECORDER). WebDriver sets the window, not the
# viewport: viewport() sizes the window so that the page gets what is asked, and no other device
# pixel ratio or a touch screen can be had.
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import urllib.error
import urllib.request

from tests.web.browser import Failure, Session, Unsupported, as_json

MINIBROWSER = ("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
               "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
               "/usr/libexec/webkit2gtk-4.1/MiniBrowser")


# A start now and then gives no session: WebKitWebDriver takes the request and its MiniBrowser
# never answers it (once in some five hundred starts, in a CI run with four stages at once; a
# start otherwise takes under a second, beside two busy loops per core too). Nothing of the page
# has run by then, so such a start is ended and made again, said on standard output, at most
# this many times in all.
START_ATTEMPTS = 3


class NoSession(Failure):
    """WebKitWebDriver runs but has given no session in the time."""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser(Session):
    """One MiniBrowser with one page, driven by WebKitWebDriver."""

    name = "WebKit"

    def __init__(self, webgl=True, javascript=True, timeout=60):
        self.timeout = timeout
        binary = next((p for p in MINIBROWSER if os.access(p, os.X_OK)), None)
        if not shutil.which("WebKitWebDriver") or not binary:
            raise Failure("WebKitWebDriver or MiniBrowser is missing (scripts/setup.sh installs "
                          "webkit2gtk-driver)")
        if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
            raise Failure("MiniBrowser opens a window and there is no display: run under Xvfb "
                          "(xvfb-run, as the README's test command does)")
        args = ["--automation",
                "--enable-webgl=%s" % ("true" if webgl else "false"),
                "--enable-javascript=%s" % ("true" if javascript else "false")]
        for attempt in range(1, START_ATTEMPTS + 1):
            self._launch()
            try:
                self.connect_or_close(binary, args)
                return
            except NoSession as e:
                if attempt == START_ATTEMPTS:
                    raise
                print("webkit: %s; starting it again (start %d of %d)"
                      % (e, attempt + 1, START_ATTEMPTS), flush=True)

    def _launch(self):
        """WebKitWebDriver with a fresh profile, which holds its log too, in a process group of
        its own."""
        self.profile = tempfile.mkdtemp(prefix="orvanel-webkit.")
        self.log = open(os.path.join(self.profile, "webkit.log"), "wb")
        port = free_port()
        self.base = "http://127.0.0.1:%d" % port
        self.process = subprocess.Popen(
            ["WebKitWebDriver", "--port=%d" % port],
            env=dict(os.environ, HOME=self.profile, XDG_CACHE_HOME=self.profile,
                     XDG_DATA_HOME=self.profile),
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)  # its MiniBrowser and WebKit's processes in its group
        self.session = None

    def _connect(self, binary, args):
        capabilities = {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary,
                                                                     "args": args}}}

        def new_session():
            try:
                return self.call("POST", "/session", capabilities=capabilities)
            except OSError:  # not listening yet
                return None

        try:
            self.session = self.wait_started("WebKitWebDriver", "answer",
                                             new_session)["sessionId"]
        except Failure as e:
            if self.process.poll() is not None:
                raise  # it ended: no second start would do better
            raise NoSession("%s; its log: %s" % (e, self.log_tail())) from None
        self.call("POST", "/session/%s/timeouts" % self.session,
                  script=self.timeout * 1000, pageLoad=self.timeout * 1000)

    def close(self):
        if self.session:
            try:
                self.call("DELETE", "/session/" + self.session)
            except Exception:
                pass
        self.process.terminate()
        self.end_process()
        try:  # a MiniBrowser that never answered outlives its driver
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def call(self, method, path, **body):
        """One WebDriver command; its value."""
        data = json.dumps(body).encode() if method == "POST" else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout + 30) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as e:
            value = json.load(e).get("value", {})
            raise Failure("%s %s failed: %s: %s" % (method, path.split("/")[-1],
                                                    value.get("error"), value.get("message")))

    def command(self, method, what, **body):
        return self.call(method, "/session/%s/%s" % (self.session, what), **body)

    def open(self, url):
        self.command("POST", "url", url=url)

    def evaluate(self, expression):
        script = ("const done = arguments[0]; (%s).then(done, e => done({thrown: String(e)}));"
                  % as_json(expression))
        value = self.command("POST", "execute/async", script=script, args=[])
        if isinstance(value, dict):
            raise Failure("%s threw: %s" % (expression, value.get("thrown")))
        return json.loads(value)

    def _perform(self, *sources):
        self.command("POST", "actions", actions=list(sources))
        self.command("DELETE", "actions")

    # The window's frame and bars take what is left between the window and the viewport: the
    # window is set once, the difference read, and set again.
    def viewport(self, width, height, ratio=1, touch=False):
        if ratio != 1 or touch:
            raise Unsupported("WebKitWebDriver sets the window only: no device pixel ratio, no "
                              "touch screen")
        for _ in range(3):
            inner = self.evaluate("[window.innerWidth, window.innerHeight]")
            if inner == [width, height]:
                return
            outer = self.command("GET", "window/rect")
            want = [outer["width"] + width - inner[0], outer["height"] + height - inner[1]]
            got = self.command("POST", "window/rect", width=want[0], height=want[1])
            if [got["width"], got["height"]] != want:
                raise Unsupported("MiniBrowser's window cannot be %dx%d (its toolbar keeps it "
                                  "at least %dx%d)" % (*want, got["width"], got["height"]))
            self.wait_for("window.innerWidth == %d && window.innerHeight == %d"
                          % (width, height), "the viewport to be %dx%d" % (width, height), 10)

    def screenshot(self, path, clip=None):
        self.save_png(path, self.command("GET", "screenshot"))
        if clip:
            x, y, w, h = (round(v) for v in clip)
            subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                            path], check=True)

    # WebKitWebDriver has no log to read, and MiniBrowser writes no console under automation:
    # the page's own record (browser.RECORDER, put in by a Server made with record=True).
    def complaints(self):
        found = self.evaluate("window.__orvanelComplaints || null")
        if found is None:
            raise Failure("the page has no record of its console: serve it with "
                          "browser.Server(folder, record=True)")
        return found
