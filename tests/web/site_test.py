#!/usr/bin/env python3
# The browser build in a real browser, driven like a person would, the same scenarios in every
# engine (browser.py's contract; one driver file per engine): the fountain appears, S stops the
# drift, K and L turn the view, resizes (also at device pixel ratio 2 and down to 320 CSS pixels
# wide) keep the fountain in proportion with the full-screen control inside the page, Tab reaches
# that control, F toggles full screen, nothing is logged as an error or a warning, the tab has a
# title and the program's icon; with WebGL turned off, the context lost, JavaScript off, the
# page opened from a file or a file of the program missing or cut short the page says so in
# words; and on a phone from 320 CSS pixels across, upright or on its side (where the engine can
# touch), the buttons fit the screen and a tap stops and turns the view.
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
import re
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
SITE_FILES = ("index.html", "page.js", "icon.png", "orvanel.js", "orvanel.wasm", "manifest.json",
              "icon-192.png", "icon-512.png", "sw.js")
FINISH_SITE = os.path.join(HERE, "..", "..", "web", "finish_site.py")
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
    # The page's check for WebGL2 makes the program's own context: no spare one is made.
    contexts = b.evaluate("window.__orvanelContexts.length")
    check(contexts == 1, "the page made %d WebGL contexts, not the program's one" % contexts)
    # A page that listens for gamepads has the browser poll them all the time (Chromium: a thread
    # of its own, 1 to 2 ms of CPU a frame); the program reads none.
    listening = b.evaluate("window.__orvanelGamepadListeners.map(l => l.type)")
    check(listening == [], "the page listens for gamepads: %s" % listening)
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


def cut_point(path, fault):
    """Where a file is cut short: at its middle, or just after its first statement (emscripten's
    loader opens with one, `var Module=...;`), where what is left still runs."""
    if fault == "cut short":
        return os.path.getsize(path) // 2
    with open(path, "rb") as f:
        end = f.read(4096).find(b";")
    check(end > 0, "%s has no statement in its first 4096 bytes" % path)
    return end + 1


def phone(b, width, height, ratio, name, taps):
    """A phone of width x height CSS pixels: every button inside it and 44 pixels or more, with
    nothing to scroll to, the fountain visible above or beside them; with `taps`, a tap on stop
    stops the drift, on slower moves the camera back, on turn turns the view."""
    page = Page(b)
    b.viewport(width, height, ratio, touch=True)
    # Stopped before the first tick: the camera drifts 6 units a second and passes the fountain
    # after 5 s, sooner than a busy machine may let a tap follow the first frame. The taps on
    # stop below stop it again after it moved.
    server.hold("orvanel.wasm")
    try:
        b.open(server.url)
        b.evaluate(browser.STOP_BEFORE_FIRST_TICK)
    finally:
        server.release()
    b.wait_frames(1, "the first frame", seconds=60)
    # A browser that does not say in advance that its screen is touched (Firefox here) tells the
    # page so with the visitor's first touch, here on the picture.
    if not b.evaluate("window.orvanel.touch"):
        canvas = b.rect("#canvas")
        b.tap(canvas[0] + canvas[2] / 2, canvas[1] + canvas[3] / 2)
        b.wait_for("window.orvanel.touch", "the page to take the screen for touch")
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
    # The buttons stop a finger's pan: whatever lies beyond a scroll could not be reached.
    hidden = b.evaluate("[document.getElementById('keys'), document.scrollingElement].filter("
                        "e => e.scrollHeight > e.clientHeight || e.scrollWidth > e.clientWidth)"
                        ".map(e => e.id || e.tagName)")
    check(not hidden, "%s has more than it shows" % hidden)

    first, second = page.still(name + "-stopped")
    print("%s after stop: %s" % (name, second))
    check(second.count > 0 and second.left > 0 and second.right < second.width - 1 and
          second.bottom < second.height - 1, "the fountain is not wholly in the picture")
    page.page_shot(name)
    if not taps:
        no_complaints(b)
        return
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
        """Phones upright from 320 CSS pixels wide, and on their side from 320 high (the
        browser's bars taken off): the buttons fit, the fountain shows, taps stop and turn the
        view."""
        # The taps act the same at any size: they are tried on the smallest phone each way and
        # on a large one; the layout on all six.
        for width, height, ratio, taps in ((320, 568, 2, True), (360, 640, 2, False),
                                           (390, 844, 3, True), (568, 320, 2, True),
                                           (667, 330, 2, False), (844, 390, 3, False)):
            name = "phone-%dx%d" % (width, height)
            with self.subTest(name), browser.start(engine) as b:
                try:
                    phone(b, width, height, ratio, name, taps)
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


class Accessibility(unittest.TestCase):
    """What a screen reader and an accessibility engine see, on a desktop and on a phone."""

    def check_page(self, b, where):
        violations = b.accessibility_violations()
        check(not violations, "%s: the accessibility engine finds:\n  %s"
              % (where, "\n  ".join(violations)))
        # Every button is named in words, its glyph hidden from screen readers.
        names = b.evaluate("Array.from(document.querySelectorAll('button'), e => { "
                           "const read = e.cloneNode(true); "
                           "read.querySelectorAll('[aria-hidden=true]').forEach(g => g.remove()); "
                           "return [e.getAttribute('aria-label'), read.textContent.trim()]; })")
        words = re.compile(r"[A-Za-z]+( [A-Za-z]+)*")
        unnamed = [[label, text] for label, text in names
                   if not words.fullmatch(label or text) or not words.fullmatch(text)]
        check(not unnamed, "%s: buttons whose name or text a screen reader reads is not words "
              "(aria-label, text): %s" % (where, unnamed))
        # The alert's live region is rendered while still empty, so that what is put in it is
        # announced.
        region = b.evaluate("(m => [m.getAttribute('role'), getComputedStyle(m).display, "
                            "getComputedStyle(m).visibility, m.textContent])"
                            "(document.getElementById('message'))")
        check(region[:3] == ["alert", "flex", "visible"] and region[3] == "",
              "%s: the message's live region is not there, empty, before a message: %s"
              % (where, region))
        print("%s: %d buttons named in words, no violations" % (where, len(names)))

    def test_desktop_and_phone(self):
        """A main landmark, a heading, every button named in words, a live region for the
        messages, and no violation of WCAG 2.1 A and AA or of best practice, with the key line
        (desktop) and with the buttons (phone, where the engine can emulate one)."""
        with browser.start(engine) as b:
            b.viewport(800, 630)
            b.open(server.url)
            b.wait_frames(1, "the first frame", seconds=60)
            self.check_page(b, "desktop 800x630")
        with browser.start(engine) as b:
            try:
                b.viewport(390, 844, 3, touch=True)
            except browser.Unsupported as e:
                not_applicable("the phone", e)
                return
            b.open(server.url)
            b.wait_frames(1, "the first frame", seconds=60)
            if not b.evaluate("window.orvanel.touch"):
                canvas = b.rect("#canvas")
                b.tap(canvas[0] + canvas[2] / 2, canvas[1] + canvas[3] / 2)
                b.wait_for("window.orvanel.touch", "the page to take the screen for touch")
            self.check_page(b, "phone 390x844")


class InstallableAndOffline(unittest.TestCase):
    def worker(self, folder):
        """The build's cache name in the site's service worker, and how many files it keeps."""
        with open(os.path.join(folder, "sw.js")) as f:
            text = f.read()
        return (re.search(r"const CACHE = 'orvanel-' \+ '(\w+)'", text).group(1),
                len(re.search(r"const FILES = \[(.*)\]", text).group(1).split(",")))

    def wait_cache(self, b, build, files):
        """Waits until the service worker is in charge and its one cache is the build's, whole."""
        b.wait_for("navigator.serviceWorker.ready.then(() => caches.keys()).then(k => "
                   "k.length == 1 && k[0] == 'orvanel-%s' && caches.open(k[0]))"
                   ".then(c => c && c.keys()).then(r => r && r.length == %d)" % (build, files),
                   "the service worker's cache orvanel-%s with %d files" % (build, files), 60)

    def test_install_offline_and_new_build(self):
        """The first visit caches the site (in Chromium: installable, no errors); a rebuild with
        a changed file is served at the next visit and replaces the cache; then, with the
        server gone (and in Chromium the network emulated offline), a reload shows that build's
        fountain from the cache."""
        folder = os.path.join(WORK, "offline-site")
        shutil.copytree(site_dir, folder)
        site = browser.Server(folder)
        try:
            with browser.start(engine) as b:
                b.viewport(800, 630)
                b.open(site.url)
                b.wait_frames(1, "the first frame", seconds=60)
                if not b.evaluate("'serviceWorker' in navigator && isSecureContext"):
                    not_applicable("the service worker", "the page has no navigator.serviceWorker")
                    return
                first, files = self.worker(folder)
                self.wait_cache(b, first, files)
                if engine == "chromium":
                    errors = b.send("Page.getInstallabilityErrors")["installabilityErrors"]
                    check(not errors, "not installable: %s" % errors)
                    manifest = b.send("Page.getAppManifest")
                    check(not manifest.get("errors"), "the manifest has errors: %s"
                          % manifest.get("errors"))

                # A new build whose page has another title: its worker has another cache.
                with open(os.path.join(folder, "index.html")) as f:
                    page = f.read()
                with open(os.path.join(folder, "index.html"), "w") as f:
                    f.write(page.replace("<title>Orvanel", "<title>Orvanel, rebuilt", 1))
                subprocess.run([sys.executable, FINISH_SITE, folder], check=True)
                second = self.worker(folder)[0]
                check(second != first, "a changed page left the cache's name %s" % first)
                b.open(site.url)
                check(b.evaluate("document.title").startswith("Orvanel, rebuilt"),
                      "the next visit after a rebuild did not get the new page")
                self.wait_cache(b, second, files)
                print("cache orvanel-%s replaced by orvanel-%s" % (first, second))

                site.close()
                if engine == "chromium":
                    b.send("Network.enable")
                    b.send("Network.emulateNetworkConditions", offline=True, latency=0,
                           downloadThroughput=-1, uploadThroughput=-1)
                b.open(site.url)
                b.wait_frames(1, "a frame from the cached site", seconds=60)
                page = Page(b)
                press(page, "s")  # at once: the camera drifts past the fountain in 5 s
                check(b.evaluate("document.title").startswith("Orvanel, rebuilt"),
                      "offline, the cache served the old build's page")
                picture = page.settled("offline")
                page.page_shot("offline")
                print("offline: %s" % picture)
        finally:
            site.close()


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

    def test_site_in_part(self):
        """A site that arrived only in part (a half-finished upload, a blocked file): without
        orvanel.js, with it cut short (also where one of its statements ends, which runs without
        an error), without orvanel.wasm, with it cut short, the page names the file in words
        within seconds, and no frame runs."""
        cases = (("orvanel.js", "missing"), ("orvanel.js", "cut short"),
                 ("orvanel.js", "cut at a statement's end"),
                 ("orvanel.wasm", "missing"), ("orvanel.wasm", "cut short"))
        with browser.start(engine) as b:
            for name, fault in cases:
                with self.subTest("%s %s" % (name, fault)):
                    folder = os.path.join(WORK, "part-%s-%s" % (
                        name, re.sub(r"\W+", "-", fault)))
                    shutil.copytree(site_dir, folder)
                    path = os.path.join(folder, name)
                    if fault == "missing":
                        os.remove(path)
                    else:
                        os.truncate(path, cut_point(path, fault))
                    part = browser.Server(folder, record=True)
                    try:
                        b.open(part.url)
                        began = time.monotonic()
                        text = self.message(b)
                        print("%s %s: message after %.1f s" % (name, fault,
                                                              time.monotonic() - began))
                        # Two animation frames: the message has been painted.
                        b.evaluate("new Promise(r => requestAnimationFrame(() => "
                                   "requestAnimationFrame(() => r(true))))")
                        b.screenshot(folder + ".png")
                    finally:
                        part.close()
                    check(name in text, "the message does not name %s: %s" % (name, text))
                    check(b.frames() == 0, "frames ran without all of the program")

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
