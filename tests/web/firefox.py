#!/usr/bin/env python3
# Debian's Firefox ESR, headless, driven through its built-in WebDriver BiDi server (Debian has no
# geckodriver) over Debian's python3-websocket, as browser.py's contract asks. WebGL2 comes from
# Mesa's llvmpipe through EGL, on the CPU: Firefox takes a software GL only when told to
# (MOZ_WEBGL_FORCE_EGL and the webgl.force-enabled pref).
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

import websocket

from browser import Failure, Session, as_json

# A fresh profile that asks nothing of the network and shows nothing but the page.
PREFS = {
    "webgl.force-enabled": True,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "network.connectivity-service.enabled": False,
    "network.captive-portal-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
    "services.settings.server": "data:,",
    "full-screen-api.allow-trusted-requests-only": False,
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
}


class Browser(Session):
    """One headless Firefox with one tab, driven over its WebDriver BiDi socket."""

    name = "Firefox"

    def __init__(self, webgl=True, javascript=True, timeout=60):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="orvanel-firefox.")
        prefs = dict(PREFS, **{"webgl.disabled": not webgl, "javascript.enabled": javascript})
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.log = open(os.path.join(self.profile, "firefox.log"), "wb")
        binary = shutil.which("firefox-esr") or shutil.which("firefox")
        if not binary:
            raise Failure("firefox-esr is not installed (scripts/setup.sh installs it)")
        self.process = subprocess.Popen(
            [binary, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", "about:blank"],
            env=dict(os.environ, MOZ_WEBGL_FORCE_EGL="1"),
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.next_id = 0
        self.events = []
        self.socket = None
        try:
            self._connect()
        except BaseException:
            self.close()
            raise

    # Firefox names the port it took in the profile once it listens.
    def _connect(self):
        port_file = os.path.join(self.profile, "WebDriverBiDiServer.json")
        deadline = time.monotonic() + self.timeout
        while True:
            try:
                with open(port_file) as f:
                    port = json.load(f)["ws_port"]
                break
            except (OSError, ValueError, KeyError):
                pass
            if self.process.poll() is not None:
                raise Failure("firefox ended at once (status %d); see %s"
                              % (self.process.returncode, self.log.name))
            if time.monotonic() > deadline:
                raise Failure("firefox did not open its WebDriver BiDi port within %d s"
                              % self.timeout)
            time.sleep(0.05)
        self.socket = websocket.create_connection("ws://127.0.0.1:%d/session" % port,
                                                  timeout=self.timeout, suppress_origin=True)
        self.send("session.new", capabilities={})
        self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
        self.send("session.subscribe", events=["log.entryAdded"])

    def close(self):
        if self.socket:
            try:
                self.send("browser.close")
            except Exception:
                pass
            self.socket.close()
        self.end_process()

    # One command, its answer; events that arrive meanwhile are kept in self.events.
    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if message.get("type") == "error":
                    raise Failure("%s failed: %s: %s" % (method, message.get("error"),
                                                         message.get("message")))
                return message.get("result", {})
            if message.get("type") == "event":
                self.events.append(message)

    def open(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def evaluate(self, expression):
        result = self.send("script.evaluate", expression=as_json(expression),
                           target={"context": self.context}, awaitPromise=True,
                           userActivation=True)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise Failure("%s threw: %s" % (expression, details.get("text")))
        return json.loads(result["result"]["value"])

    def _perform(self, *sources):
        self.send("input.performActions", context=self.context, actions=list(sources))
        self.send("input.releaseActions", context=self.context)

    # Firefox's WebDriver BiDi emulates no touch screen, but its touch actions are real touches:
    # a page that waits for the first touch to know (as ours does) learns it from tap().
    def viewport(self, width, height, ratio=1, touch=False):
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=ratio)

    def tap(self, x, y):
        self._perform({"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
                       "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pointerUp", "button": 0}]})

    def screenshot(self, path, clip=None):
        params = {"context": self.context}
        if clip:
            x, y, w, h = clip
            params["clip"] = {"type": "box", "x": x, "y": y, "width": w, "height": h}
        data = self.send("browsingContext.captureScreenshot", **params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def complaints(self):
        found = []
        for event in self.events:
            if event.get("method") != "log.entryAdded":
                continue
            entry = event["params"]
            if entry.get("level") in ("error", "warn"):
                found.append("%s %s: %s" % (entry.get("type"), entry["level"], entry.get("text")))
        return found
