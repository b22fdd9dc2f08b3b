#!/usr/bin/env python3
# Debian's Firefox ESR, headless, driven through its built-in WebDriver BiDi server (Debian has no
# geckodriver) over Debian's python3-websocket, as browser.py's contract asks. WebGL2 comes from
# Mesa's llvmpipe through EGL, on the CPU: Firefox takes a software GL only when told to
# (MOZ_WEBGL_FORCE_EGL and the webgl.force-enabled pref).
import json
import os
import shutil
import subprocess
import tempfile

from tests.web.browser import Failure, SocketSession, as_json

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


class Browser(SocketSession):
    """One headless Firefox with one tab, driven over its WebDriver BiDi socket."""

    name = "Firefox"
    close_command = "browser.close"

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
        self.connect_or_close()

    # Firefox names the port it took in the profile once it listens.
    def _connect(self):
        port = self.port_file("firefox", "WebDriverBiDiServer.json",
                              lambda text: json.loads(text)["ws_port"])
        self.open_socket("ws://127.0.0.1:%d/session" % port)
        self.send("session.new", capabilities={})
        self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
        self.send("session.subscribe", events=["log.entryAdded"])

    def error_in(self, message):
        if message.get("type") != "error":
            return None
        return "%s: %s" % (message.get("error"), message.get("message"))

    def is_event(self, message):
        return message.get("type") == "event"

    def open(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def navigate(self, url):
        """Starts loading `url` and returns at once."""
        self.send("browsingContext.navigate", context=self.context, url=url, wait="none")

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

    def screenshot(self, path, clip=None):
        params = {"context": self.context}
        if clip:
            x, y, w, h = clip
            params["clip"] = {"type": "box", "x": x, "y": y, "width": w, "height": h}
        self.save_png(path, self.send("browsingContext.captureScreenshot", **params)["data"])

    def complaints(self):
        found = []
        for event in self.events:
            if event.get("method") != "log.entryAdded":
                continue
            entry = event["params"]
            if entry.get("level") in ("error", "warn"):
                found.append("%s %s: %s" % (entry.get("type"), entry["level"], entry.get("text")))
        return found
