#!/usr/bin/env python3
# The browser build in a real browser, driven like a person would, the same scenarios in every
# engine (browser.py's contract; one driver file per engine): the fountain appears, S stops the
# drift, K and L turn the view, resizes (also at device pixel ratio 2 and down to 320 CSS pixels
# wide) keep the fountain in proportion with the full-screen control inside the page, Tab reaches
# that control, F toggles full screen, nothing is logged as an error or a warning, the tab has a
# title and the program's icon; with WebGL turned off, the context lost, JavaScript off or the
# page opened from a file the page says so in words; and on a phone (where the engine can touch)
# the buttons fit the screen and a tap stops and turns the view.
#
#   site_test.py ENGINE SITE_DIR [unittest's options and test names]
#
# ENGINE is chromium, firefox or webkit; ctest runs each as WebSite<Engine>. Every wait waits for
# proof that the page drew new frames after the action, with a generous deadline, never for a
# time alone. Pictures are measured as the desktop end-to-end tests measure theirs
# (tests/e2e/screenshot.py: the bright part of a grey screenshot); they are kept in a folder named
# on failure (or when ORVANEL_WEB_KEEP is set).
import math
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
SITE_FILES = ("index.html", "page.js", "icon.png", "orvanel.js", "orvanel.wasm")
engine = None  # set by main from the command line
site_dir = None
server = None  # the site's server, for the whole run


def check(condition, message):
    """A failed check is a test's failure (an AssertionError), not an error in the test."""
    if not condition:
        raise AssertionError(message)


def not_applicable(what, why):
    print("%s: not applicable: %s in %s: %s" % (os.path.basename(__file__), what, engine, why))


class Page:
    """The site in one browser, with the canvas measured as the picture."""

    def __init__(self, b):
        self.b = b
        self.shots = 0

    def canvas_pixels(self):
        return self.b.evaluate("[document.getElementById('canvas').width, "
                               "document.getElementById('canvas').height]")

    def size(self, width, height, ratio=1):
        """A viewport that leaves the canvas width x height CSS pixels: the bar below it takes
        what its lines need at that width, read once the width is set."""
        self.b.viewport(width, height + 30, ratio)
        self.b.wait_for("innerWidth == %d" % width, "the page to be %d wide" % width)
        bar = self.b.evaluate("innerHeight - document.getElementById('canvas')"
                              ".getBoundingClientRect().height")
        self.b.viewport(width, height + round(bar), ratio)
        self.wait_canvas([round(width * ratio), round(height * ratio)])

    def wait_canvas(self, want):
        self.b.wait_for("(c => c.width == %d && c.height == %d)(document.getElementById('canvas'))"
                        " && window.orvanel.width == %d && window.orvanel.height == %d"
                        % (want[0], want[1], want[0], want[1]),
                        "the canvas to be %dx%d device pixels" % tuple(want))
        self.b.wait_frames(2, "frames at the new size")

    def shot(self, name):
        self.shots += 1
        base = os.path.join(WORK, "%s-%02d-%s" % (engine, self.shots, name))
        self.b.screenshot(base + ".png", clip=self.b.rect("#canvas"))
        subprocess.run(["convert", base + ".png", "-colorspace", "Gray", "-depth", "8",
                        base + ".pgm"], check=True)
        return screenshot.Measurement.of_file(base + ".pgm")

    def page_shot(self, name):
        """The whole page, kept as a PNG for a person to look at."""
        self.shots += 1
        path = os.path.join(WORK, "%s-%02d-%s-page.png" % (engine, self.shots, name))
        self.b.screenshot(path)
        return path

    def settled(self, name, condition=lambda p: p.count > 0, seconds=90):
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

    def shot_until(self, name, condition, seconds=90):
        deadline = time.monotonic() + seconds
        while True:
            self.b.wait_frames(1)
            current = self.shot(name)
            if condition(current):
                return current
            check(time.monotonic() < deadline, "no picture as wanted within %d s (%s: %s)"
                  % (seconds, name, current))

    def still(self, name):
        """Two settled pictures at least 1.5 s and 20 frames apart, which a drift of 6 units a
        second would tell apart plainly; both."""
        first = self.settled(name)
        began = time.monotonic()
        self.b.wait_frames(20, seconds=90)
        while time.monotonic() - began < 1.5:
            self.b.wait_frames(1)
        second = self.settled(name + "-later")
        check(abs(first.bottom - second.bottom) <= 2 * first.height / 600,
              "%s: the fountain's base moved (%s, then %s)" % (name, first, second))
        check(abs(first.cx - second.cx) <= 4 * first.height / 600,
              "%s: the fountain moved sideways (%s, then %s)" % (name, first, second))
        return first, second

    def inside(self, selector):
        """Every element `selector` finds lies wholly inside the viewport; their boxes."""
        boxes = self.b.evaluate("Array.from(document.querySelectorAll(%r), e => (r => "
                                "[e.textContent.trim(), r.x, r.y, r.width, r.height])"
                                "(e.getBoundingClientRect()))" % selector)
        view = self.b.evaluate("[innerWidth, innerHeight]")
        for label, x, y, w, h in boxes:
            check(w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= view[0] + 0.01
                  and y + h <= view[1] + 0.01, "%r lies outside the %dx%d viewport: %s"
                  % (label, *view, [x, y, w, h]))
        return boxes


# Whether the focused element shows a ring. Where the browser's window has the system's focus
# (headless Chromium) its computed outline says so; a window without it (headless Firefox,
# MiniBrowser with no window manager) matches no :focus rule at all, so there the page's own
# rule for a focused element of its kind is read instead.
FOCUS_RING = """(e => {
    const ring = s => s.outlineStyle != 'none' && parseFloat(s.outlineWidth) > 0;
    if (document.hasFocus())
        return ring(getComputedStyle(e));
    const rules = Array.from(document.styleSheets).flatMap(s => Array.from(s.cssRules));
    return rules.some(r => r.selectorText && /:focus/.test(r.selectorText) &&
        r.selectorText.split(',').some(one => /:focus/.test(one) &&
            e.matches(one.replace(/:focus(-visible)?/g, ''))) && ring(r.style));
})(document.activeElement)"""


def press(page, name, times=1, shift=False):
    for _ in range(times):
        page.b.press(keyboard.KEYS[name], shift)


def same_offsets(label, reference, picture, tolerance=0.015):
    got = picture.offsets()
    for axis, a, b in zip("xy", reference, got):
        check(abs(a - b) <= tolerance, "%s: the fountain's %s offset is %.4f heights, not %.4f: "
              "the picture is stretched or misplaced (%s)" % (label, axis, b, a, picture))


def no_complaints(b):
    complaints = b.complaints() + server.failures
    check(not complaints, "the console has errors or warnings:\n  " + "\n  ".join(complaints))


# --- the scenarios ----------------------------------------------------------------------------

def fountain_and_keys(b):
    page = Page(b)
    b.viewport(800, 640)
    b.open(server.url)
    b.wait_frames(1, "the first frame", seconds=60)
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
    page.inside("#fullscreen")

    # '-' makes the camera drift backwards: the fountain's base rises towards the horizon.
    press(page, "minus")
    moving = page.shot_until("drifting", lambda p: p.bottom <= start.bottom - 10)
    press(page, "s")
    first, second = page.still("stopped")
    print("drifting back: %s; after S: %s; later: %s" % (moving, first, second))

    # K turns left: the picture slides right, about 19 pixels a degree.
    press(page, "k", 5)
    turned = page.settled("k5", lambda p: p.cx > second.cx + 50)
    print("five K: %s" % turned)
    check(turned.cx - second.cx < 150, "five K moved the fountain too far right")
    check(abs(turned.cy - second.cy) < 10, "K moved the fountain up or down")

    reference = turned.offsets()
    for width, height, ratio in ((1200, 450, 1), (500, 700, 1), (320, 480, 1), (800, 600, 2)):
        label = "%dx%d at ratio %d" % (width, height, ratio)
        try:
            page.size(width, height, ratio)
        except browser.Unsupported as e:
            not_applicable(label, e)
            continue
        picture = page.settled(label.replace(" ", "-"), lambda p: p.width == width * ratio)
        # The canvas's box on screen holds exactly its pixels: one more row or column would
        # stretch the picture by a fraction of a pixel and blur it.
        check([picture.width, picture.height] == page.canvas_pixels(),
              "%s: the canvas covers %dx%d device pixels but has %dx%d"
              % (label, picture.width, picture.height, *page.canvas_pixels()))
        print("%s: %s; offsets %.4f %.4f (reference %.4f %.4f)"
              % (label, picture, *picture.offsets(), *reference))
        same_offsets(label, reference, picture)
        # However narrow, the key line wraps and the full-screen control stays in the page.
        page.inside("#fullscreen")
        if width == 320:
            page.page_shot("narrow-320")
    page.size(800, 600)

    # Tab leaves the canvas for the full-screen control, with a ring; the camera keys act
    # there too; Enter on it goes full screen; Shift+Tab goes back to the canvas.
    b.evaluate("document.getElementById('canvas').focus()")
    press(page, "Tab")
    b.wait_for("document.activeElement.id == 'fullscreen'", "Tab to reach the full-screen control")
    check(b.evaluate(FOCUS_RING), "the focused control shows no ring")
    press(page, "l", 5)
    back = page.settled("l5", lambda p: abs(p.cx - second.cx) < 5)
    print("five L with the control focused: %s" % back)
    press(page, "Tab", shift=True)
    b.wait_for("document.activeElement.id == 'canvas'", "Shift+Tab to go back to the canvas")
    press(page, "Tab")
    b.wait_for("document.activeElement.id == 'fullscreen'", "Tab to reach the control again")
    # A browser lets a page go full screen only while its window has the system's focus, which
    # a headless Firefox never has.
    if not b.evaluate("document.hasFocus()"):
        not_applicable("full screen", "the browser's window does not have the focus")
        no_complaints(b)
        return
    press(page, "Return")
    b.wait_for("document.fullscreenElement !== null", "Enter on the control to go full screen")
    press(page, "f")
    b.wait_for("document.fullscreenElement === null", "F to leave full screen")
    press(page, "f")
    b.wait_for("document.fullscreenElement !== null", "F to enter full screen")
    press(page, "f")
    b.wait_for("document.fullscreenElement === null", "F again to leave full screen")
    b.wait_frames(2)
    no_complaints(b)


def bearing(picture):
    """The fountain's direction from the view's axis, in degrees to the right: the vertical field
    of view is 30 degrees at any shape of the picture, so its height fixes the focal length."""
    focal = (picture.height / 2) / math.tan(math.radians(15))
    return math.degrees(math.atan((picture.cx - (picture.width - 1) / 2) / focal))


def button_centre(b, label):
    x, y, w, h = b.evaluate("(r => [r.x, r.y, r.width, r.height])(Array.from("
                            "document.querySelectorAll('#keys button')).find(e => "
                            "e.textContent.trim() == %r).getBoundingClientRect())" % label)
    return x + w / 2, y + h / 2


def tap(page, label, times=1):
    for _ in range(times):
        page.b.tap(*button_centre(page.b, label))


def phone(b, width, height, ratio, name):
    """A phone of width x height CSS pixels: every button inside it and 44 pixels or more, the
    fountain visible above or beside them; a tap on stop stops the drift, on slower moves the
    camera back, on turn turns the view."""
    page = Page(b)
    b.viewport(width, height, ratio, touch=True)
    b.open(server.url)
    b.wait_frames(1, "the first frame", seconds=60)
    # Stop at once: the camera drifts 6 units a second and passes the fountain after 5 s. A
    # browser that does not say in advance that its screen is touched (Firefox here) tells the
    # page so with the visitor's first touch, here on the picture.
    if not b.evaluate("window.orvanel.touch"):
        canvas = b.rect("#canvas")
        b.tap(canvas[0] + canvas[2] / 2, canvas[1] + canvas[3] / 2)
        b.wait_for("window.orvanel.touch", "the page to take the screen for touch")
    tap(page, "stop")
    b.wait_for("(c => c.width == Math.round(c.getBoundingClientRect().width * %d))"
               "(document.getElementById('canvas'))" % ratio, "the canvas to fit")
    boxes = page.inside("#keys button")
    check(len(boxes) == 14, "%d buttons, not the 13 camera commands and full screen" % len(boxes))
    small = [box for box in boxes if box[3] < 44 or box[4] < 44]
    check(not small, "buttons smaller than 44 CSS pixels: %s" % small)
    check(b.evaluate("getComputedStyle(document.querySelector('#keys .key')).display") == "none",
          "the key line shows on a touch screen")
    canvas = b.rect("#canvas")
    overlap = [box for box in boxes if box[1] < canvas[0] + canvas[2] and
               box[2] < canvas[1] + canvas[3] and box[1] + box[3] > canvas[0] and
               box[2] + box[4] > canvas[1]]
    check(not overlap, "buttons cover the picture: %s" % overlap)

    first, second = page.still(name + "-stopped")
    print("%s after stop: %s" % (name, second))
    check(second.count > 0 and second.left > 0 and second.right < second.width - 1 and
          second.bottom < second.height - 1, "the fountain is not wholly in the picture")
    page.page_shot(name)
    tap(page, "slower")
    moving = page.shot_until(name + "-slower", lambda p: p.bottom <= second.bottom - 10 * ratio)
    tap(page, "stop")
    stopped, _ = page.still(name + "-stopped-again")
    print("%s: slower %s, stop %s" % (name, moving, stopped))
    tap(page, "⟲ turn", 5)
    turned = page.settled(name + "-turned", lambda p: p.cx > stopped.cx + 10 * ratio)
    degrees = bearing(turned) - bearing(stopped)
    print("%s: five taps on turn: %s, %.2f degrees" % (name, turned, degrees))
    check(4.5 < degrees < 5.5, "five taps on turn turned the view %.2f degrees, not five: a "
          "tap is not one press of K" % degrees)
    page.page_shot(name + "-turned")
    no_complaints(b)


def setUpModule():
    global server
    missing = [n for n in SITE_FILES if not os.path.isfile(os.path.join(site_dir, n))]
    if missing:
        raise RuntimeError("%s has no %s: build it with scripts/web.sh --build-only"
                           % (site_dir, missing[0]))
    server = browser.Server(site_dir, record=True)


def tearDownModule():
    if server:
        server.close()


class FountainAndKeys(unittest.TestCase):
    def test_fountain_and_keys(self):
        """The fountain appears; S stops the drift; K turns the view; resizes keep the
        proportion and the full-screen control in the page; Tab reaches it; L turns back; F
        toggles full screen; nothing complains on the console."""
        with browser.start(engine) as b:
            fountain_and_keys(b)


class Touch(unittest.TestCase):
    def test_phones(self):
        """Phones upright at 390 and 360 CSS pixels wide and one on its side: the buttons fit,
        the fountain shows, taps stop and turn the view."""
        for width, height, ratio, name in ((390, 844, 3, "phone-390x844"),
                                           (360, 640, 2, "phone-360x640"),
                                           (844, 390, 3, "phone-landscape-844x390")):
            with self.subTest(name), browser.start(engine) as b:
                try:
                    phone(b, width, height, ratio, name)
                except browser.Unsupported as e:
                    not_applicable("the phones", e)
                    return

    def test_no_touch_keeps_the_key_line(self):
        """Without touch the key line shows and no button of the pad does."""
        with browser.start(engine) as b:
            b.viewport(800, 630)
            b.open(server.url)
            b.wait_frames(1, "the first frame", seconds=60)
            shown = b.evaluate("Array.from(document.querySelectorAll('#keys > *'), e => "
                               "getComputedStyle(e).display != 'none')")
            check(shown == [True] * 7 + [False] * 13 + [True],
                  "not the seven key items and the full-screen button: %s" % shown)


class Identity(unittest.TestCase):
    def test_title_description_and_icon(self):
        """The tab shows a title and the program's own icon; search results get a description."""
        with browser.start(engine) as b:
            b.open(server.url)
            title, description, icon = b.evaluate(
                "Promise.all([document.title, "
                "document.querySelector('meta[name=description]').content, "
                "fetch(document.querySelector('link[rel=icon]').href).then(r => r.arrayBuffer())"
                ".then(b => Array.from(new Uint8Array(b)))])")
            print("title: %s; description: %s" % (title, description))
            check("Orvanel" in title, "the title does not name Orvanel: %r" % title)
            check(len(description.split()) >= 10, "no description: %r" % description)
            with open(os.path.join(HERE, "..", "..", "resources", "icon.png"), "rb") as f:
                check(bytes(icon) == f.read(), "the page's icon is not resources/icon.png")


class WhereItCannotRun(unittest.TestCase):
    def message(self, b):
        text = b.wait_for("window.orvanel && window.orvanel.message", "the page's message")
        shown = b.evaluate("(m => getComputedStyle(m).display != 'none' && m.offsetWidth > 0"
                           " && m.innerText.length > 0)(document.getElementById('message'))")
        check(shown, "the message is not visible")
        print("message: %s" % text)
        return text

    def test_without_webgl(self):
        """With WebGL turned off the page says so in words, and no frame runs."""
        with browser.start(engine, webgl=False) as b:
            b.open(server.url)
            text = self.message(b)
            check("WebGL2" in text, "the message does not name WebGL2: %s" % text)
            check(b.frames() == 0, "frames ran without WebGL")
            no_complaints(b)

    def test_lost_context(self):
        """A lost context stops the frames and the page says so."""
        with browser.start(engine) as b:
            b.open(server.url)
            b.wait_frames(3, "the first frames", seconds=60)
            b.evaluate("document.getElementById('canvas').getContext('webgl2')"
                       ".getExtension('WEBGL_lose_context').loseContext()")
            text = self.message(b)
            check("WebGL" in text, "the message does not say what was lost: %s" % text)
            frames = b.frames()
            b.wait_for("new Promise(r => requestAnimationFrame(() => requestAnimationFrame("
                       "() => r(true))))", "two animation frames")
            check(b.frames() == frames, "frames ran on after the context was lost")

    def test_from_a_file(self):
        """Opened from a file: where the browser will not load the program so, the page says
        how to serve the folder; where it will, the fountain runs."""
        with browser.start(engine) as b:
            b.open("file://" + os.path.abspath(os.path.join(site_dir, "index.html")))
            text = b.wait_for("window.orvanel && (window.orvanel.message || "
                              "window.orvanel.frames >= 3)", "a message or frames", 60)
            if text is True:
                print("%s runs the page from a file" % engine)
                return
            print("message: %s" % text)
            check("http.server" in text, "the message does not say how to serve the folder: %s"
                  % text)

    def test_without_javascript(self):
        """With JavaScript off the page says so in words: a few lines of bright text across the
        middle of the black page. Nothing in the page runs to say when it has been drawn (and a
        browser may hand over a picture before it has painted the page), so pictures are taken
        until one shows that, or the deadline passes."""
        with browser.start(engine, javascript=False) as b:
            b.viewport(800, 630)
            b.open(server.url)
            path = os.path.join(WORK, "%s-no-javascript.png" % engine)
            deadline = time.monotonic() + 30
            while True:
                b.screenshot(path)
                subprocess.run(["convert", path, "-colorspace", "Gray", "-depth", "8",
                                path[:-4] + ".pgm"], check=True)
                text = screenshot.Measurement.of_file(path[:-4] + ".pgm")
                if (500 < text.count < 0.05 * text.width * text.height and
                        text.right - text.left > 300 and text.bottom - text.top < 150 and
                        text.top < text.height / 2 < text.bottom):
                    break
                check(time.monotonic() < deadline, "no lines of text in the middle of the page "
                      "without JavaScript within 30 s: %s" % text)
                time.sleep(0.2)
            print("without JavaScript: %s" % text)


def main():
    global engine, site_dir
    if len(sys.argv) < 3 or sys.argv[1] not in browser.ENGINES:
        sys.exit("usage: site_test.py %s SITE_DIR [unittest's options and test names]"
                 % "|".join(browser.ENGINES))
    engine, site_dir = sys.argv[1], sys.argv[2]
    run = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:], exit=False)
    ok = run.result.wasSuccessful()
    if not ok or os.environ.get("ORVANEL_WEB_KEEP"):
        print("site_test: screenshots kept in %s" % WORK)
    else:
        shutil.rmtree(WORK, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
