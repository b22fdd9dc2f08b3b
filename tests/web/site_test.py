#!/usr/bin/env python3
# The browser build in a real browser: Debian's headless Chromium (WebGL2 through SwiftShader)
# loads the site from a private server on 127.0.0.1 and is driven like a person would: the
# fountain appears, S stops the drift, K and L turn the view, resizes of the page (also at device
# pixel ratio 2) keep the fountain in proportion, F toggles full screen, nothing is logged as an
# error or a warning, and with WebGL turned off or the context lost the page says so in words.
#
#   site_test.py SITE_DIR [unittest's options and test names]
#
# One TestCase per scenario, run by unittest (ctest runs it as WebSiteChromium). Every wait waits
# for proof that the page drew new frames after the action, with a generous deadline, never for
# a time alone. Pictures are measured as the desktop end-to-end tests measure theirs
# (tests/e2e/screenshot.py: the bright part of a grey screenshot); they and the browser's log are
# kept in a folder named on failure (or when ORVANEL_WEB_KEEP is set).
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import browser  # noqa: E402
import keyboard  # noqa: E402
import screenshot  # noqa: E402

WORK = tempfile.mkdtemp(prefix="orvanel-web.")
SITE_FILES = ("index.html", "page.js", "orvanel.js", "orvanel.wasm")
site_dir = None  # set by main from the command line
server = None  # the site's server, for the whole run


def check(condition, message):
    """A failed check is a test's failure (an AssertionError), not an error in the test."""
    if not condition:
        raise AssertionError(message)


class Page:
    """The site in one browser, with the canvas measured as the picture."""

    def __init__(self, b, url):
        self.b = b
        self.url = url
        self.shots = 0

    def canvas_pixels(self):
        return self.b.evaluate("[document.getElementById('canvas').width, "
                               "document.getElementById('canvas').height]")

    # The viewport for a canvas of width x height CSS pixels: the line of keys lies below it.
    def size(self, width, height, ratio=1):
        bar = self.b.evaluate("document.getElementById('keys').offsetHeight")
        self.b.resize(width, height + bar, ratio)
        want = [round(width * ratio), round(height * ratio)]
        self.b.wait_for("(c => c.width == %d && c.height == %d)(document.getElementById('canvas'))"
                        " && window.orvanel.width == %d && window.orvanel.height == %d"
                        % (want[0], want[1], want[0], want[1]),
                        "the canvas to be %dx%d device pixels" % tuple(want))
        self.b.wait_frames(2, "frames at the new size")

    def shot(self, name):
        self.shots += 1
        base = os.path.join(WORK, "%02d-%s" % (self.shots, name))
        rect = self.b.evaluate("(r => [r.x, r.y, r.width, r.height])"
                               "(document.getElementById('canvas').getBoundingClientRect())")
        self.b.screenshot(base + ".png", clip=rect)
        subprocess.run(["convert", base + ".png", "-colorspace", "Gray", "-depth", "8",
                        base + ".pgm"], check=True)
        return screenshot.Measurement.of_file(base + ".pgm")

    def settled(self, name, condition=lambda p: p.count > 0, seconds=60):
        """Pictures, each two frames after the one before, fed to the desktop tests' rule for
        when the picture has settled (screenshot.Settle) with `condition`."""
        deadline = time.monotonic() + seconds
        settle = screenshot.Settle()
        current = self.shot(name)
        while not settle.step(current, condition(current)):
            check(time.monotonic() < deadline, "the picture did not settle within %d s, after %d "
                  "new frames (%s: %s)" % (seconds, settle.new_frames, name, current))
            self.b.wait_frames(2)
            current = self.shot(name)
        return current

    def shot_until(self, name, condition, seconds=60):
        deadline = time.monotonic() + seconds
        while True:
            self.b.wait_frames(1)
            current = self.shot(name)
            if condition(current):
                return current
            check(time.monotonic() < deadline, "no picture as wanted within %d s (%s: %s)"
                  % (seconds, name, current))


def press(page, name, times=1):
    for _ in range(times):
        page.b.press(keyboard.KEYS[name])


def same_offsets(label, reference, picture, tolerance=0.015):
    got = picture.offsets()
    for axis, a, b in zip("xy", reference, got):
        check(abs(a - b) <= tolerance, "%s: the fountain's %s offset is %.4f heights, not %.4f: "
              "the picture is stretched or misplaced (%s)" % (label, axis, b, a, picture))


# --- the tests -------------------------------------------------------------------------------

def fountain_and_keys(b, url):
    page = Page(b, url)
    b.resize(800, 640)
    b.open(url)
    b.wait_frames(1, "the first frame")
    # S at once: the camera drifts 6 units a second towards the fountain from the first tick.
    press(page, "s")
    page.size(800, 600)
    start = page.settled("start")
    print("start: %s" % start)
    check(start.width == 800 and start.height == 600, "the canvas is not 800x600")
    check(start.count <= 0.02 * 800 * 600, "more bright pixels than a fountain lights")
    check(start.right - start.left < 200 and start.bottom - start.top < 200,
          "bright pixels spread over the picture: not one fountain")
    check(360 < start.cx < 440, "the fountain is off the centre line")
    check(start.cy > 300, "the fountain is above the centre")

    # '-' makes the camera drift backwards: the fountain's base rises towards the horizon.
    press(page, "minus")
    moving = page.shot_until("drifting", lambda p: p.bottom <= start.bottom - 10)
    press(page, "s")
    first = page.settled("stopped")
    began = time.monotonic()
    b.wait_frames(20)
    while time.monotonic() - began < 1.5:  # what a drift of 6 units a second shows plainly
        b.wait_frames(1)
    second = page.settled("stopped-later")
    print("drifting back: %s; after S: %s; later: %s" % (moving, first, second))
    check(abs(first.bottom - second.bottom) <= 2, "after S the fountain's base moved")
    check(abs(first.cx - second.cx) <= 4, "after S the fountain moved sideways")

    # K turns left: the picture slides right, about 19 pixels a degree.
    press(page, "k", 5)
    turned = page.settled("k5", lambda p: p.cx > second.cx + 50)
    print("five K: %s" % turned)
    check(turned.cx - second.cx < 150, "five K moved the fountain too far right")
    check(abs(turned.cy - second.cy) < 10, "K moved the fountain up or down")

    reference = turned.offsets()
    for width, height, ratio in ((1200, 450, 1), (500, 700, 1), (800, 600, 2)):
        page.size(width, height, ratio)
        label = "%dx%d at ratio %d" % (width, height, ratio)
        picture = page.settled(label.replace(" ", "-"), lambda p: p.width == width * ratio)
        # The canvas's box on screen holds exactly its pixels: one more row or column would
        # stretch the picture by a fraction of a pixel and blur it.
        check([picture.width, picture.height] == page.canvas_pixels(),
              "%s: the canvas covers %dx%d device pixels but has %dx%d"
              % (label, picture.width, picture.height, *page.canvas_pixels()))
        print("%s: %s; offsets %.4f %.4f (reference %.4f %.4f)"
              % (label, picture, *picture.offsets(), *reference))
        same_offsets(label, reference, picture)
    page.size(800, 600)

    press(page, "l", 5)
    back = page.settled("l5", lambda p: abs(p.cx - second.cx) < 5)
    print("five L: %s" % back)

    press(page, "f")
    b.wait_for("document.fullscreenElement !== null", "F to enter full screen")
    press(page, "f")
    b.wait_for("document.fullscreenElement === null", "F again to leave full screen")
    b.wait_frames(2)

    complaints = b.complaints()
    check(not complaints, "the console has errors or warnings:\n  " + "\n  ".join(complaints))


def setUpModule():
    global server
    missing = [n for n in SITE_FILES if not os.path.isfile(os.path.join(site_dir, n))]
    if missing:
        raise RuntimeError("%s has no %s: build it with scripts/web.sh --build-only"
                           % (site_dir, missing[0]))
    server = browser.Server(site_dir)


def tearDownModule():
    if server:
        server.close()


class FountainAndKeys(unittest.TestCase):
    def test_fountain_and_keys(self):
        """The fountain appears; S stops the drift; K turns the view; resizes keep the
        proportion; L turns back; F toggles full screen; nothing complains on the console."""
        with browser.Browser() as b:
            fountain_and_keys(b, server.url)


class WithoutWebGL(unittest.TestCase):
    def test_says_why_without_webgl(self):
        """With WebGL turned off the page says so in words, and no frame runs."""
        with browser.Browser(["--disable-webgl", "--disable-3d-apis"]) as b:
            b.open(server.url)
            text = b.wait_for("window.orvanel && window.orvanel.message", "the page's message")
            print("message: %s" % text)
            check("WebGL2" in text, "the message does not name WebGL2: %s" % text)
            shown = b.evaluate("(m => getComputedStyle(m).display != 'none' && m.offsetWidth > 0"
                               " && m.innerText.length > 0)(document.getElementById('message'))")
            check(shown, "the message is not visible")
            check(b.frames() == 0, "frames ran without WebGL")


class LostContext(unittest.TestCase):
    def test_says_when_the_context_is_lost(self):
        """A lost context stops the frames and the page says so."""
        with browser.Browser() as b:
            b.open(server.url)
            b.wait_frames(3, "the first frames")
            b.evaluate("document.getElementById('canvas').getContext('webgl2')"
                       ".getExtension('WEBGL_lose_context').loseContext()")
            text = b.wait_for("window.orvanel.message", "the page's message")
            print("message: %s" % text)
            check("WebGL" in text, "the message does not say what was lost: %s" % text)
            frames = b.frames()
            b.wait_for("new Promise(r => requestAnimationFrame(() => requestAnimationFrame("
                       "() => r(true))))", "two animation frames")
            check(b.frames() == frames, "frames ran on after the context was lost")


def main():
    global site_dir
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit("usage: site_test.py SITE_DIR [unittest's options and test names]")
    site_dir = sys.argv[1]
    run = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:], exit=False)
    ok = run.result.wasSuccessful()
    if not ok or os.environ.get("ORVANEL_WEB_KEEP"):
        print("site_test: screenshots kept in %s" % WORK)
    else:
        shutil.rmtree(WORK, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
