#!/usr/bin/env python3
# What the browser scenarios ask of a browser, and what is the same in every engine: the site's
# private server on 127.0.0.1 and the waits that read the page's own state. Each engine is one
# file that drives its browser through that browser's own protocol (chromium.py: DevTools;
# firefox.py: WebDriver BiDi; webkit.py: W3C WebDriver) and provides exactly these:
#
#   open(url)                        navigates and returns once the document has loaded
#   navigate(url)                    starts loading and returns at once (Chromium and Firefox:
#                                    WebDriver's navigation waits for the load)
#   evaluate(expression)             the JSON value of a JavaScript expression (promises awaited)
#   press(key, shift=False)          one press and release of a tests/e2e/keyboard.py key
#   viewport(width, height, ratio=1, touch=False)
#                                    the page's viewport in CSS pixels, its device pixel ratio
#                                    and whether it is a touch screen (Unsupported where the
#                                    engine cannot emulate that)
#   tap(x, y)                        a touch at a point of the page, in CSS pixels
#   screenshot(path, clip=None)      a PNG of the page or of (x, y, width, height) in CSS pixels,
#                                    at the device pixel ratio
#   complaints()                     every error or warning logged for the page so far, as lines
#   close()
#
# Session adds, for every engine, accessibility_violations(): the accessibility engine (axe-core,
# from tests/web/package.json) put into the page and run on it.
# start(engine, webgl=...) opens one with a fresh profile; ENGINES names them. site_cache and
# wait_site_cache read the site's service worker and wait for its cache. Session holds what
# every driver shares; SocketSession what the two that speak JSON over a WebSocket share.
import base64
import functools
import http.server
import importlib
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

import websocket

ENGINES = ("chromium", "firefox", "webkit")

# The accessibility engine, as npm installed it, and the rules it checks.
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules", "axe-core",
                   "axe.min.js")
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"]


class Failure(Exception):
    """What a browser session could not do, in one line."""


class Unsupported(Exception):
    """What an engine's driver cannot emulate (a device pixel ratio, a touch screen)."""


def start(engine, **options):
    """A fresh browser of `engine` (one of ENGINES) with one page. Options every engine takes:
    webgl (False turns WebGL off), javascript (False turns it off)."""
    if engine not in ENGINES:
        raise Failure("no browser engine %r (known: %s)" % (engine, " ".join(ENGINES)))
    module = importlib.import_module(__package__ + "." + engine)  # tests.web.chromium, ...
    return module.Browser(**options)


# What WebKitWebDriver cannot report: the page's console errors and warnings and its uncaught
# errors, kept in window.__orvanelComplaints by a script the server puts first in every page's
# head when asked to (Server(record=True)). It only wraps console.error and console.warn and
# listens; it draws nothing and costs a frame nothing. It also keeps every distinct WebGL context
# that the page's canvases hand out, in window.__orvanelContexts, so that a test can count them,
# the listeners for gamepad events that the window has, in window.__orvanelGamepadListeners,
# where the engine reports them, the page's layout shifts from its start on, in
# window.__orvanelLayoutShifts (null where it does not), and when each of the page's animation
# frames began, up to the first after the end of the page's own first frame, in
# window.__orvanelAnimationFrames (ms from the navigation's start).
RECORDER = b"""<script>(function () {
  const found = window.__orvanelComplaints = [];
  for (const level of ['error', 'warn']) {
    const original = console[level];
    console[level] = function () {
      found.push('console.' + level + ': ' + Array.from(arguments).join(' '));
      return original.apply(this, arguments);
    };
  }
  window.addEventListener('error', e => found.push('exception: ' + e.message));
  window.addEventListener('unhandledrejection', e => found.push('unhandled rejection: ' + e.reason));
  const contexts = window.__orvanelContexts = [];
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind) {
    const context = getContext.apply(this, arguments);
    if (context && /^webgl/.test(kind) && !contexts.includes(context))
      contexts.push(context);
    return context;
  };
  const gamepadListeners = window.__orvanelGamepadListeners = [];
  const isGamepad = type => /^gamepad/.test(type);
  const capture = options => typeof options == 'object' ? !!options.capture : !!options;
  const indexOf = (type, listener, options) => gamepadListeners.findIndex(
    l => l.type == type && l.listener === listener && l.capture == capture(options));
  const add = window.addEventListener, remove = window.removeEventListener;
  window.addEventListener = function (type, listener, options) {
    if (isGamepad(type) && indexOf(type, listener, options) < 0)
      gamepadListeners.push({type: type, listener: listener, capture: capture(options)});
    return add.apply(this, arguments);
  };
  window.removeEventListener = function (type, listener, options) {
    const i = indexOf(type, listener, options);
    if (isGamepad(type) && i >= 0)
      gamepadListeners.splice(i, 1);
    return remove.apply(this, arguments);
  };
  const reported = (PerformanceObserver.supportedEntryTypes || []).includes('layout-shift');
  const shifts = window.__orvanelLayoutShifts = reported ? [] : null;
  if (reported)
    new PerformanceObserver(list => shifts.push(...list.getEntries().map(e => ({
      value: e.value, afterInput: e.hadRecentInput,
      moved: e.sources.map(s => s.node ? s.node.id || s.node.nodeName : '?')}))))
      .observe({type: 'layout-shift', buffered: true});
  const frames = window.__orvanelAnimationFrames = [];
  const frame = () => {
    frames.push(performance.now());
    const first = window.orvanel ? window.orvanel.firstFrameMs : null;
    if ((first === null || frames[frames.length - 1] <= first) && frames.length < 3600)
      requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();</script>
"""


class Server:
    """Serves one folder on 127.0.0.1 at a port the system picks, in a thread, until close().
    hold(name) keeps the answer for one file back until release(), so a test can act on the page
    before the program in that file arrives; hold() keeps every answer back, as a network that
    takes requests and never answers. `delay` (seconds) holds each answer back that long, as a
    phone network would; `cache_control`, when set, goes out with every answer as its
    Cache-Control header. With record, every HTML page gets RECORDER; every request it cannot
    answer is kept in failures, as lines, either way; every answer it sent is kept in answers,
    as (path, status, bytes of the body)."""

    def __init__(self, folder, record=False):
        self.gates = {}
        self.record = record
        self.delay = 0
        self.cache_control = None
        self.failures = []
        self.answers = []
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = _QuietServer(("127.0.0.1", 0), handler)
        self.httpd.site = self  # what the handler reads its settings from and writes down in
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def hold(self, name=None):
        self.gates[None if name is None else "/" + name] = threading.Event()

    def release(self):
        for gate in self.gates.values():
            gate.set()
        self.gates = {}

    def close(self):
        self.release()
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietServer(http.server.ThreadingHTTPServer):
    # A browser closed, or a page left, while an answer was on its way (the site's service worker
    # downloads the whole site in the background): nothing failed on the server's side.
    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    # .wasm must go out as application/wasm, or the page compiles it the slow way and says so.
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def do_GET(self):
        site = self.server.site
        path = self.path.split("?")[0]
        gate = site.gates.get(path) or site.gates.get(None)
        if gate:
            gate.wait(120)
        time.sleep(site.delay)
        self.status, self.length = None, 0
        if site.record and path.endswith(("/", ".html")):
            self.send_page(path)
        else:
            super().do_GET()
        site.answers.append((path, self.status, self.length))

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def send_header(self, keyword, value):
        if keyword.lower() == "content-length" and self.status not in (304, None):
            self.length = int(value)
        super().send_header(keyword, value)

    def end_headers(self):
        if self.server.site.cache_control:
            super().send_header("Cache-Control", self.server.site.cache_control)
        super().end_headers()

    # A page with the recorder first in its head.
    def send_page(self, path):
        file = self.translate_path(path)
        if os.path.isdir(file):
            file = os.path.join(file, "index.html")
        try:
            with open(file, "rb") as f:
                page = f.read().replace(b"<head>", b"<head>\n" + RECORDER, 1)
        except OSError:
            self.send_error(404, "File not found")
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)

    def send_error(self, code, message=None, explain=None):
        self.server.site.failures.append("%s: %d %s" % (self.path, code, message or ""))
        super().send_error(code, message, explain)

    def log_message(self, *args):
        pass


# The site's camera drifts from its first tick and passes the fountain after 5 s, sooner than a
# busy machine may let a driver press S after the first frame. Evaluated while the program's wasm
# is held back (Server.hold), this wraps the page's hook that runs just before main()
# (Module.onRuntimeInitialized): once main() has returned, with the program's key handler in
# place and before any animation frame runs a frame, a microtask sends S as the keyboard would.
# Every emscripten reads that hook when it calls it; the hooks around each frame, some read only
# once as the script starts, which is over by the time the wasm is held.
STOP_BEFORE_FIRST_TICK = """(ready => {
    Module.onRuntimeInitialized = () => {
        Module.onRuntimeInitialized = ready;
        Promise.resolve().then(() => {
            const s = new KeyboardEvent('keydown', {key: 's', code: 'KeyS', bubbles: true});
            Object.defineProperty(s, 'keyCode', {value: 83});
            window.dispatchEvent(s);
        });
        if (ready)
            ready();
    };
    return true;
})(Module.onRuntimeInitialized)"""


def site_cache(folder):
    """The build's cache name in the site's service worker, and how many entries its cache
    holds: one a file, and the page under its address too."""
    with open(os.path.join(folder, "sw.js")) as f:
        text = f.read()
    return (re.search(r"const CACHE = 'orvanel-' \+ '(\w+)'", text).group(1),
            len(re.search(r"const FILES = \{(.*)\}", text).group(1).split(",")) + 1)


def wait_site_cache(b, build, entries):
    """Waits until the service worker is in charge and its one cache is the build's, whole: its
    install has downloaded what it keeps."""
    b.wait_for("navigator.serviceWorker.ready.then(() => caches.keys()).then(k => "
               "k.length == 1 && k[0] == 'orvanel-%s' && caches.open(k[0]))"
               ".then(c => c && c.keys()).then(r => r && r.length == %d)" % (build, entries),
               "the service worker's cache orvanel-%s with %d entries" % (build, entries), 60)


# An expression's value as JSON text, the same way in every engine: each protocol has its own
# form for a value, and text is the one they all pass unchanged.
def as_json(expression):
    return ("(async () => { const v = await (%s); return v === undefined ? 'null' : "
            "JSON.stringify(v); })()" % expression)


class Session:
    """What the engines' drivers share: the browser process's start and end, the W3C key press
    and tap, and waits on the page's state, read through evaluate()."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def end_process(self):
        """Ends the browser process started for the session (its own close asked first), then
        removes its log and profile."""
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def connect_or_close(self, *args):
        """The engine's _connect(*args), made once its process is started; when that fails, the
        process is ended and its profile removed before the failure goes on."""
        try:
            self._connect(*args)
        except BaseException:
            self.close()
            raise

    def wait_started(self, program, what, ready):
        """Polls ready() while the browser's process runs, until it returns something other than
        None; returns that. `program` and `what` name the wait when it fails."""
        deadline = time.monotonic() + self.timeout
        while True:
            value = ready()
            if value is not None:
                return value
            if self.process.poll() is not None:
                raise Failure("%s ended at once (status %d): %s"
                              % (program, self.process.returncode, self.log_tail()))
            if time.monotonic() > deadline:
                raise Failure("%s did not %s within %d s" % (program, what, self.timeout))
            time.sleep(0.05)

    def log_tail(self):
        """The end of what the browser wrote, for a failure: its profile, the log with it, is
        removed when the session closes."""
        with open(self.log.name, "rb") as f:
            text = f.read().decode(errors="replace").strip()
        return text[-300:] or "(it wrote nothing)"

    @staticmethod
    def save_png(path, data):
        """Writes a screenshot that the protocol sent as base64 text."""
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def press(self, key, shift=False):
        """Types `key` (a keyboard.Key) as W3C input actions, with Shift held around it when
        asked; the engines that take such actions define _perform."""
        value = key.webdriver
        steps = [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        if shift:
            steps = [{"type": "keyDown", "value": "\ue008"}] + steps + \
                [{"type": "keyUp", "value": "\ue008"}]
        self._perform({"type": "key", "id": "keyboard", "actions": steps})

    def tap(self, x, y):
        """A touch at (x, y) as W3C pointer actions, for the engines that take them."""
        self._perform({"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
                       "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pointerUp", "button": 0}]})

    def wait_for(self, expression, what, seconds=30):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        deadline = time.monotonic() + seconds
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("timed out after %d s waiting for %s" % (seconds, what))
            time.sleep(0.05)

    def accessibility_violations(self):
        """What axe-core finds in the page as it is now against WCAG 2.0 and 2.1, A and AA, and
        its best practice: one line per rule broken, with the elements that break it."""
        if not self.evaluate("typeof window.axe == 'object'"):
            try:
                with open(AXE) as f:
                    source = f.read()
            except OSError:
                raise Failure("%s is missing: scripts/setup.sh installs the browser tests' npm "
                              "packages" % AXE) from None
            self.evaluate("(0, eval)(%s), true" % json.dumps(source))
        found = self.evaluate(
            "axe.run(document, {runOnly: {type: 'tag', values: %s}, resultTypes: ['violations']})"
            ".then(r => r.violations.map(v => v.id + ' (' + v.impact + '): ' + v.help + ': ' +"
            " v.nodes.map(n => n.target.join(' ')).join(', ')))" % json.dumps(AXE_TAGS))
        return found

    def frames(self):
        return self.evaluate("window.orvanel ? window.orvanel.frames : 0")

    def wait_frames(self, count, what="new frames", seconds=30):
        """Waits until the page has drawn `count` frames more than now: proof that it ran."""
        target = self.frames() + count
        self.wait_for("window.orvanel && window.orvanel.frames >= %d" % target, what, seconds)

    def rect(self, selector):
        """The box of the first element `selector` finds: [x, y, width, height] in CSS px."""
        return self.evaluate("(r => [r.x, r.y, r.width, r.height])(document.querySelector(%s)"
                             ".getBoundingClientRect())" % json.dumps(selector))


class SocketSession(Session):
    """A driver that sends JSON commands over a WebSocket and reads their answers by id, as
    DevTools and WebDriver BiDi do; events that arrive meanwhile are kept in self.events. An
    engine names its close command and says how its protocol marks an error and an event."""

    close_command = None
    socket = None
    next_id = 0

    def error_in(self, message):
        """The error an answer reports, as text, or None."""
        raise NotImplementedError

    def is_event(self, message):
        raise NotImplementedError

    def port_file(self, program, name, parse):
        """The port that the browser writes into the file `name` of its profile once it listens,
        as parse(text) reads it from there."""
        path = os.path.join(self.profile, name)

        def port():
            try:
                with open(path) as f:
                    return parse(f.read())
            except (OSError, ValueError, KeyError, IndexError):  # not there, or not yet whole
                return None

        return self.wait_started(program, "open its port (%s)" % name, port)

    def open_socket(self, url):
        self.events = []
        self.socket = websocket.create_connection(url, timeout=self.timeout,
                                                  suppress_origin=True)

    def close(self):
        if self.socket:
            try:
                self.send(self.close_command)
            except Exception:
                pass
            self.socket.close()
        self.end_process()

    def send(self, method, **params):
        """One command; the result of its answer."""
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                error = self.error_in(message)
                if error:
                    raise Failure("%s failed: %s" % (method, error))
                return message.get("result", {})
            if self.is_event(message):
                self.events.append(message)
