#!/usr/bin/env python3
# Debian's headless Chromium driven through its DevTools protocol (Debian's python3-websocket),
# as browser.py's contract asks, with a fresh profile that reaches nothing else; besides, the
# protocol itself (send, wait_event) for the page's picture (picture.py, virtual time) and the
# web measurements (bench/web/measure.py). WebGL2 comes through ANGLE, on the CPU, on one of the
# ANGLE_BACKENDS below.
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

from tests.web.browser import Failure, SocketSession


def chromium_path():
    for name in ("chromium", "chromium-browser", "chromium-headless-shell"):
        path = shutil.which(name)
        if path:
            return path
    raise Failure("chromium is not installed (scripts/web.sh installs it)")


# WebGL2 comes through ANGLE, on the CPU: on SwiftShader (Vulkan) by default, or, with
# ORVANEL_CHROMIUM_ANGLE=gl, on ANGLE's OpenGL backend over Mesa's llvmpipe, which Chromium takes
# only when told to ignore its list of blocked (here: software) drivers. docs/drivers.md says why
# ANGLE's Vulkan backend over lavapipe is not among them.
ANGLE_BACKENDS = {
    "swiftshader": ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
    "gl": ["--use-gl=angle", "--use-angle=gl", "--ignore-gpu-blocklist"],
}
ANGLE = os.environ.get("ORVANEL_CHROMIUM_ANGLE", "swiftshader")

# A fresh profile that asks nothing of the network: no updates, no sync, no first-run pages.
BASE_FLAGS = [
    "--headless=new",
    "--no-sandbox",  # as root, Chromium will not start otherwise
    *ANGLE_BACKENDS[ANGLE],
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-quic",
    "--disable-features=Translate,MediaRouter,OptimizationHints",
    "--remote-debugging-port=0",
]


# What a key that types no printable character still sends: Enter's carriage return is what makes
# a focused button act.
CONTROL_TEXT = {"Enter": "\r"}


class Browser(SocketSession):
    """One Chromium with one page, driven over its DevTools socket."""

    name = "Chromium"
    close_command = "Browser.close"

    def __init__(self, webgl=True, javascript=True, width=800, height=600, timeout=60):
        self.profile = tempfile.mkdtemp(prefix="orvanel-chromium.")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        flags = [] if webgl else ["--disable-webgl", "--disable-3d-apis"]
        self.process = subprocess.Popen(
            [chromium_path(), *BASE_FLAGS, "--user-data-dir=" + self.profile,
             "--window-size=%d,%d" % (width, height), *flags, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.timeout = timeout
        self.javascript = javascript
        self.connect_or_close()

    # Chromium writes the port it took into the profile once it listens.
    def _connect(self):
        port = self.port_file("chromium", "DevToolsActivePort", lambda text: text.split()[0])
        pages = []
        while not pages:
            with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port) as answer:
                pages = [t for t in json.load(answer) if t.get("type") == "page"]
            if not pages:
                time.sleep(0.05)
        self.open_socket(pages[0]["webSocketDebuggerUrl"])
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        if not self.javascript:
            self.send("Emulation.setScriptExecutionDisabled", value=True)

    def error_in(self, message):
        return message["error"].get("message") if "error" in message else None

    def is_event(self, message):
        return "method" in message

    def wait_event(self, method, seconds=60):
        """The next event `method` (one that arrived already counts); its params."""
        for i, event in enumerate(self.events):
            if event["method"] == method:
                return self.events.pop(i).get("params", {})
        deadline = time.monotonic() + seconds
        try:
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise websocket.WebSocketTimeoutException()
                self.socket.settimeout(left)
                message = json.loads(self.socket.recv())
                if message.get("method") == method:
                    return message.get("params", {})
                if self.is_event(message):
                    self.events.append(message)
        except websocket.WebSocketTimeoutException:
            raise Failure("timed out after %d s waiting for %s" % (seconds, method)) from None
        finally:
            self.socket.settimeout(self.timeout)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (promises are awaited)."""
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True, userGesture=True)
        if "exceptionDetails" in result:
            raise Failure("%s threw: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def navigate(self, url):
        """Starts loading `url` and returns at once (picture.py holds the program back
        meanwhile)."""
        self.events = [e for e in self.events if e["method"] != "Page.loadEventFired"]
        self.send("Page.navigate", url=url)

    def open(self, url):
        self.navigate(url)
        self.wait_event("Page.loadEventFired")

    def press(self, key, shift=False):
        """One press and release of a key of tests/e2e/keyboard.py's table, as a keyboard sends
        it, to the focused page."""
        modifiers = 8 if shift else 0
        common = {"key": key.key, "code": key.code, "windowsVirtualKeyCode": key.key_code,
                  "nativeVirtualKeyCode": key.key_code, "modifiers": modifiers}
        down = dict(common, type="keyDown")
        text = key.text or CONTROL_TEXT.get(key.key)
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", **common)

    def viewport(self, width, height, ratio=1, touch=False):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=touch)
        self.send("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)

    # One tap of 50 ms made by the browser itself: a touch begun and ended by two commands
    # would last as long as a busy page takes to answer the first, long enough to count as held.
    def tap(self, x, y):
        self.send("Input.synthesizeTapGesture", x=x, y=y, duration=50, tapCount=1,
                  gestureSourceType="touch")

    def screenshot(self, path, clip=None):
        """A PNG of the page, or of `clip` (x, y, width, height in CSS pixels), at the device
        pixel ratio."""
        params = {"format": "png"}
        if clip:
            x, y, w, h = clip
            params["clip"] = {"x": x, "y": y, "width": w, "height": h, "scale": 1}
        self.save_png(path, self.send("Page.captureScreenshot", **params)["data"])

    def complaints(self):
        """Every error or warning the page or the browser logged for it so far, as lines."""
        found = []
        for event in self.events:
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning",
                                                                              "assert"):
                args = params.get("args", [])
                found.append("console.%s: %s" % (params["type"], " ".join(
                    str(a.get("value", a.get("description", ""))) for a in args)))
            elif method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                found.append("exception: %s %s" % (details.get("text", ""), details.get(
                    "exception", {}).get("description", "")))
            elif method == "Log.entryAdded" and params["entry"].get("level") in ("error",
                                                                                 "warning"):
                entry = params["entry"]
                found.append("%s %s: %s" % (entry.get("source"), entry["level"], entry.get("text")))
        return found
