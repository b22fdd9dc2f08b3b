# The browser build in a real browser, driven like a person would, the same scenarios in every
# engine (browser.py's contract; one driver file per engine): the fountain appears, S stops the
# drift, K and L turn the view, resizes (also at device pixel ratio 2 and down to 320 CSS pixels
# wide) keep the fountain in proportion with the full-screen control inside the page, Tab reaches
# that control, F toggles full screen, nothing is logged as an error or a warning, the tab has a
# title, the program's icon and a maskable one; a lost WebGL context comes back with the
# fountain, twice; the page is painted before page.js arrives; a visitor who pressed nothing is
# told how to bring back the fountain the camera flew past; the service worker downloads each
# file once, serves a repeat visit on a network that never answers, and one on a slow network no
# later than the HTTP cache would, and brings a new build at the visit after the next; with
# WebGL turned off, JavaScript off, the page opened from a file or a file of the program missing
# or cut short the page says so in words; and on a phone from 320 CSS pixels across, upright or
# on its side (where the engine can touch), the buttons fit the screen from the first paint and
# a tap stops and turns the view.
#
#   pytest -c tests/web/pytest.ini tests/web --engine ENGINE --site SITE_DIR
#
# ENGINE is chromium, firefox or webkit; ctest runs each as WebSite<Engine> (tests/e2e/matrix.py's
# WEB_ROWS, which also says what each engine cannot do). The page is a Viewer of the desktop
# end-to-end tests' contract (tests/e2e/contract.py), so the waits and the checks of where the
# fountain stands are theirs (tests/e2e/pictures.py): every wait waits for proof that the page
# drew new frames after the action, with a generous deadline, never for a time alone. Pictures
# are kept in a folder named on failure (or when ORVANEL_WEB_KEEP is set).
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

import pytest

from tests.web import browser
from tests.e2e import contract
from tests.e2e import harness
from tests.e2e import keyboard
from tests.e2e import pictures
from tests.e2e import screenshot
from tests.e2e.pictures import check

FINISH_SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web",
                           "finish_site.py")
ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                    "icon.png")


class Page(contract.Viewer):
    """The site in one browser, with the canvas measured as the picture."""

    # A software WebGL frame may take seconds at the largest sizes on a busy machine.
    PATIENCE = 90

    def __init__(self, b, work, engine):
        self.b = b
        self.work = work
        self.engine = engine
        self.shots = 0

    # --- Viewer
    def shoot(self, name):
        """The canvas's pixels, grey, measured as the desktop's window is."""
        base = self.path(name)
        self.b.screenshot(base + ".png", clip=self.b.rect("#canvas"))
        grey(base + ".png")
        return screenshot.Measurement.of_file(base + ".pgm")

    def between_shots(self):
        """Two frames more: a picture taken then is a frame the page drew after the last one."""
        self.b.wait_frames(2, seconds=self.PATIENCE)

    def type(self, *keys):
        for name in keys:
            self.b.press(keyboard.KEYS[name])

    # --- the page
    def path(self, name):
        """A new file name in the work folder, numbered in the order the pictures are taken."""
        self.shots += 1
        return os.path.join(self.work, "%s-%02d-%s" % (self.engine, self.shots, name))

    def pause(self):
        """At least 1.5 s and 20 frames, which a drift of 6 units a second would show plainly:
        for pictures.camera_still."""
        began = time.monotonic()
        self.b.wait_frames(20, seconds=self.PATIENCE)
        while time.monotonic() - began < 1.5:
            self.b.wait_frames(1)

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

    def page_shot(self, name):
        """The whole page, kept as a PNG for a person to look at."""
        path = self.path(name) + "-page.png"
        self.b.screenshot(path)
        return path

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


def grey(png):
    """The PNG as a grey 8-bit PGM beside it, as screenshot.py reads pictures."""
    pictures.grey_picture(png, png[:-4] + ".pgm")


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


def no_complaints(b, server):
    complaints = b.complaints() + server.failures
    check(not complaints, "the console has errors or warnings:\n  " + "\n  ".join(complaints))


def first_frame(b, url, width=800, height=630):
    """Opens the page at that viewport and waits for its first frame."""
    b.viewport(width, height)
    b.open(url)
    b.wait_frames(1, "the first frame", seconds=60)


# --- the fountain and the keys ----------------------------------------------------------------

# The resizes after the turn: width, height, device pixel ratio, and the part of matrix.ENGINES
# that size needs (None: every engine).
RESIZES = ((1200, 450, 1, None), (500, 700, 1, None), (320, 480, 1, "narrow_window"),
           (800, 600, 2, "device_pixel_ratio"))


def test_fountain_and_keys(engine, server, work, parts):
    """The fountain appears; S stops the drift; K turns the view; resizes keep the proportion
    and the full-screen control in the page; Tab reaches it; L turns back; F toggles full
    screen; nothing complains on the console."""
    with browser.start(engine) as b:
        page = Page(b, work, engine)
        first_frame(b, server.url, 800, 640)
        # S at once: the camera drifts 6 units a second towards the fountain from the first tick.
        page.type("s")
        page.size(800, 600)
        stopped = start_picture(page)
        turned = keys_turn(page, stopped)
        resizes(page, turned.offsets(), parts)
        page.size(800, 600)
        focus_and_full_screen(page, stopped, parts)
        b.wait_frames(2)
        no_complaints(b, server)


def start_picture(page):
    """The first settled picture is one fountain, where a camera looking along -z shows it; the
    page made one WebGL context and listens for no gamepad. Then '-' drifts the camera back and S
    stops it again: the settled picture of the stopped camera."""
    b = page.b
    start = pictures.settled(page, "start")
    print("start: %s" % start)
    pictures.check_start_picture(start)
    # The page's check for WebGL2 makes the program's own context: no spare one is made.
    contexts = b.evaluate("window.__orvanelContexts.length")
    check(contexts == 1, "the page made %d WebGL contexts, not the program's one" % contexts)
    # A page that listens for gamepads has the browser poll them all the time (Chromium: a thread
    # of its own, 1 to 2 ms of CPU a frame); the program reads none.
    listening = b.evaluate("window.__orvanelGamepadListeners.map(l => l.type)")
    check(listening == [], "the page listens for gamepads: %s" % listening)
    page.inside("#fullscreen")

    # '-' makes the camera drift backwards: the fountain's base rises towards the horizon.
    page.type("minus")
    moving = pictures.shot_until(page, "drifting", lambda p: p.bottom <= start.bottom - 10,
                                 "the fountain's base 10 pixels higher")
    page.type("s")
    first, second = pictures.camera_still(page, "stopped", page.pause)
    print("drifting back: %s; after S: %s; later: %s" % (moving, first, second))
    return second


def keys_turn(page, stopped):
    """K turns left: the picture slides right, about 19 pixels a degree."""
    page.type(*["k"] * 5)
    turned = pictures.settled(page, "k5", lambda p: p.cx > stopped.cx + 50,
                              "the fountain more than 50 pixels right")
    print("five K: %s" % turned)
    check(turned.cx - stopped.cx < 150, "five K moved the fountain too far right")
    # Up or down at the base: the fountain's height, and with it its centre, follows the frame
    # rate, which a busy machine lowers.
    check(abs(turned.bottom - stopped.bottom) < 10, "K moved the fountain's base up or down")
    return turned


def resizes(page, reference, parts):
    """Each size of RESIZES keeps the fountain's offsets and the full-screen control in the
    page."""
    for width, height, ratio, part in RESIZES:
        label = "%dx%d at ratio %d" % (width, height, ratio)
        if part and parts.missing(part, label):
            continue
        page.size(width, height, ratio)
        picture = pictures.settled(page, label.replace(" ", "-"),
                                   lambda p: p.width == width * ratio,
                                   "a picture %d pixels wide" % (width * ratio))
        # The canvas's box on screen holds exactly its pixels: one more row or column would
        # stretch the picture by a fraction of a pixel and blur it.
        check([picture.width, picture.height] == page.canvas_pixels(),
              "%s: the canvas covers %dx%d device pixels but has %dx%d"
              % (label, picture.width, picture.height, *page.canvas_pixels()))
        print("%s: %s; offsets %.4f %.4f (reference %.4f %.4f)"
              % (label, picture, *picture.offsets(), *reference))
        pictures.same_offsets(label, reference, picture)
        # However narrow, the key line wraps and the full-screen control stays in the page.
        page.inside("#fullscreen")
        if width == 320:
            page.page_shot("narrow-320")


def focus_and_full_screen(page, stopped, parts):
    """Tab leaves the canvas for the full-screen control, with a ring; the camera keys act
    there too; Enter on it goes full screen; F leaves and enters it; Shift+Tab goes back to the
    canvas."""
    b = page.b
    b.evaluate("document.getElementById('canvas').focus()")
    page.type("Tab")
    b.wait_for("document.activeElement.id == 'fullscreen'", "Tab to reach the full-screen control")
    check(b.evaluate(FOCUS_RING), "the focused control shows no ring")
    page.type(*["l"] * 5)
    back = pictures.settled(page, "l5", lambda p: abs(p.cx - stopped.cx) < 5,
                            "the fountain back within 5 pixels of where it stood")
    print("five L with the control focused: %s" % back)
    b.press(keyboard.KEYS["Tab"], shift=True)
    b.wait_for("document.activeElement.id == 'canvas'", "Shift+Tab to go back to the canvas")
    page.type("Tab")
    b.wait_for("document.activeElement.id == 'fullscreen'", "Tab to reach the control again")
    if parts.missing("full_screen", "full screen"):
        return
    # A browser lets a page go full screen only while its window has the system's focus.
    check(b.evaluate("document.hasFocus()"), "the browser's window does not have the focus")
    page.type("Return")
    b.wait_for("document.fullscreenElement !== null", "Enter on the control to go full screen")
    page.type("f")
    b.wait_for("document.fullscreenElement === null", "F to leave full screen")
    page.type("f")
    b.wait_for("document.fullscreenElement !== null", "F to enter full screen")
    page.type("f")
    b.wait_for("document.fullscreenElement === null", "F again to leave full screen")


# --- phones -----------------------------------------------------------------------------------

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


def take_touch(b):
    """A browser that does not say in advance that its screen is touched (Firefox here) tells
    the page so with the visitor's first touch, here on the picture."""
    if not b.evaluate("window.orvanel.touch"):
        canvas = b.rect("#canvas")
        b.tap(canvas[0] + canvas[2] / 2, canvas[1] + canvas[3] / 2)
        b.wait_for("window.orvanel.touch", "the page to take the screen for touch")


# Phones upright from 320 CSS pixels wide, and on their side from 320 high (the browser's bars
# taken off): width, height, device pixel ratio, and whether the taps are tried. The taps act
# the same at any size: they are tried on the smallest phone each way and on a large one; the
# layout on all six.
PHONES = ((320, 568, 2, True), (360, 640, 2, False), (390, 844, 3, True), (568, 320, 2, True),
          (667, 330, 2, False), (844, 390, 3, False))


@pytest.mark.parametrize("width, height, ratio, taps", PHONES,
                         ids=["%dx%d" % phone[:2] for phone in PHONES])
def test_phone(engine, server, work, parts, width, height, ratio, taps):
    """A phone of width x height CSS pixels: every button inside it and 44 pixels or more, with
    nothing to scroll to, the fountain visible above or beside them; with `taps`, a tap on stop
    stops the drift, on slower moves the camera back, on turn turns the view."""
    parts.need("touch", "the phones")
    name = "phone-%dx%d" % (width, height)
    with browser.start(engine) as b:
        page = Page(b, work, engine)
        b.viewport(width, height, ratio, touch=True)
        stopped_from_the_start(b, server)
        take_touch(b)
        b.wait_for("(c => c.width == Math.round(c.getBoundingClientRect().width * %d))"
                   "(document.getElementById('canvas'))" % ratio, "the canvas to fit")
        buttons_fit(page)
        first, second = pictures.camera_still(page, name + "-stopped", page.pause)
        print("%s after stop: %s" % (name, second))
        check(second.count > 0 and second.left > 0 and second.right < second.width - 1 and
              second.bottom < second.height - 1, "the fountain is not wholly in the picture")
        page.page_shot(name)
        if taps:
            taps_stop_and_turn(page, name, second, ratio)
        no_complaints(b, server)


def stopped_from_the_start(b, server):
    """Opens the page stopped before the first tick: the camera drifts 6 units a second and
    passes the fountain after 5 s, sooner than a busy machine may let a tap follow the first
    frame. The taps on stop stop it again after it moved."""
    server.hold("orvanel.wasm")
    try:
        b.open(server.url)
        b.evaluate(browser.STOP_BEFORE_FIRST_TICK)
    finally:
        server.release()
    b.wait_frames(1, "the first frame", seconds=60)


def buttons_fit(page):
    """The 13 camera commands and full screen as buttons of 44 CSS pixels or more, the key line
    hidden, none over the picture, nothing beyond a scroll."""
    b = page.b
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


def taps_stop_and_turn(page, name, still, ratio):
    """A tap on slower moves the camera back, on stop stops it, five on turn turn the view five
    degrees, as five presses of K do."""
    tap(page, "slower")
    moving = pictures.shot_until(page, name + "-slower",
                                 lambda p: p.bottom <= still.bottom - 10 * ratio,
                                 "the fountain's base %d pixels higher" % (10 * ratio))
    tap(page, "stop")
    stopped, _ = pictures.camera_still(page, name + "-stopped-again", page.pause)
    print("%s: slower %s, stop %s" % (name, moving, stopped))
    tap(page, "⟲ turn", 5)
    turned = pictures.settled(page, name + "-turned", lambda p: p.cx > stopped.cx + 10 * ratio,
                              "the fountain more than %d pixels right" % (10 * ratio))
    degrees = bearing(turned) - bearing(stopped)
    print("%s: five taps on turn: %s, %.2f degrees" % (name, turned, degrees))
    check(4.5 < degrees < 5.5, "five taps on turn turned the view %.2f degrees, not five: a "
          "tap is not one press of K" % degrees)
    page.page_shot(name + "-turned")


def test_no_touch_keeps_the_key_line(engine, server):
    """Without touch the key line shows and no button of the pad does."""
    with browser.start(engine) as b:
        first_frame(b, server.url)
        shown = b.evaluate("Array.from(document.querySelectorAll('#keys > *'), e => "
                           "getComputedStyle(e).display != 'none')")
        check(shown == [True] * 7 + [False] * 13 + [True],
              "not the seven key items and the full-screen button: %s" % shown)


def test_painted_before_page_js(engine, server, work, parts):
    """On a network that brings page.js late, the page is painted before page.js has arrived,
    so before the program and its context: nothing holds the paint up for them. On a phone of
    320 x 568 CSS pixels (where the engine has a touch screen from the start) the buttons are
    laid out in that first paint already; once the fountain runs, nothing of the page has moved
    (where the engine reports layout shifts: none)."""
    parts.need("navigate", "the first paint before page.js")
    phone = not parts.missing("touch_screen", "the phone's buttons in the first paint")
    with browser.start(engine) as b:
        page = Page(b, work, engine)
        if phone:
            b.viewport(320, 568, 2, touch=True)
        else:
            b.viewport(800, 630)
        server.hold("page.js")
        try:
            b.navigate(server.url)
            b.wait_for("performance.getEntriesByName('first-contentful-paint').length",
                       "the first paint while page.js is held back")
            check(b.evaluate("typeof window.orvanel") == "undefined", "page.js has run")
            page.page_shot("%s-first-paint" % ("phone-320x568" if phone else "desktop"))
            if phone:
                buttons_fit(page)
            else:
                page.inside("#keys .key, #fullscreen")
        finally:
            server.release()
        b.wait_frames(3, "the fountain's first frames", seconds=60)
        if not parts.missing("layout_shift", "the layout shifts"):
            shifts = b.evaluate("window.__orvanelLayoutShifts")
            print("layout shifts: %s" % shifts)
            unasked = [shift for shift in shifts if not shift["afterInput"]]
            check(not unasked, "the page moved after its first paint: %s" % unasked)
        no_complaints(b, server)


# --- a visitor who pressed nothing --------------------------------------------------------------

def test_hint_once_the_camera_flew_past(engine, server, work, parts):
    """A visitor who presses nothing sees the camera fly past the fountain; one line over the
    picture then says how to bring it back, with the keys (and on a touch screen that the engine
    has from the start, with the buttons); it goes at the first key or tap, and what it says
    brings the fountain back."""
    with browser.start(engine) as b:
        page = Page(b, work, engine)
        first_frame(b, server.url)
        flown_past_and_back(page, "keys", "Press the minus key (-) twice",
                            lambda: page.type("minus", "minus"))
        no_complaints(b, server)
    if parts.missing("touch_screen", "the hint in the words of the buttons"):
        return
    with browser.start(engine) as b:
        page = Page(b, work, engine)
        b.viewport(320, 568, 2, touch=True)
        b.open(server.url)
        b.wait_frames(1, "the first frame", seconds=60)
        flown_past_and_back(page, "buttons", "Tap slower twice", lambda: tap(page, "slower", 2))
        no_complaints(b, server)


def flown_past_and_back(page, name, words, follow):
    """Waits for the hint, checks that the camera did fly past (nothing bright below the line)
    and that the hint says `words`, then does what it says (`follow`): the line goes and the
    fountain comes back into the picture."""
    b = page.b
    hint = b.wait_for("window.orvanel.note", "the hint once the camera has flown past", 120)
    print("hint (%s): %s" % (name, hint))
    check(words in hint, "the hint does not say %r: %s" % (words, hint))
    page.page_shot("hint-" + name)
    x, y, width, height = b.rect("#canvas")
    below = b.rect("#note")[1] + b.rect("#note")[3]
    path = page.path("hint-%s-below" % name) + ".png"
    b.screenshot(path, clip=(x, below, width, y + height - below))
    grey(path)
    dark = screenshot.Measurement.of_file(path[:-4] + ".pgm")
    check(dark.count == 0, "the fountain is still in the picture below the hint: %s" % dark)
    follow()
    b.wait_for("window.orvanel.note === null", "the hint to go at the first key or tap")
    back = pictures.shot_until(page, "hint-%s-back" % name, lambda p: p.count > 0,
                               "the fountain back in the picture")
    print("after the hint's advice: %s" % back)


# --- what the page is -------------------------------------------------------------------------

def test_title_description_and_icon(engine, server, work):
    """The tab shows a title and the program's own icon; search results get a description; a
    phone's launcher gets a maskable icon with the picture inside the safe zone."""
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
        with open(ICON, "rb") as f:
            check(bytes(icon) == f.read(), "the page's icon is not resources/icon.png")
        manifest = b.evaluate("fetch(document.querySelector('link[rel=manifest]').href)"
                              ".then(r => r.json())")
        maskable = [i for i in manifest["icons"] if "maskable" in i.get("purpose", "").split()]
        check(len(maskable) == 1, "not one maskable icon in the manifest: %s" % manifest["icons"])
        data = b.evaluate("fetch(%r).then(r => r.arrayBuffer()).then(b => Array.from(new "
                          "Uint8Array(b)))" % maskable[0]["src"])
        picture_in_safe_zone(bytes(data), maskable[0]["sizes"], os.path.join(work, engine))


# The maskable icon's picture lies within the circle that every shape a launcher crops it to
# keeps, of 40 % of its size around its centre (the safe zone), and its plate fills the rest:
# outside that circle no pixel is brighter than BRIGHT in grey, which the plate (at most 33 in
# any channel) stays far below and the fountain (a cyan of 150 and more) far above.
SAFE_ZONE = 0.4
BRIGHT = 64


def picture_in_safe_zone(png, sizes, base):
    """The maskable icon (PNG bytes) is opaque, of the size the manifest gives, and its picture
    is bright inside the safe zone and nowhere outside it."""
    with open(base + "-maskable.png", "wb") as f:
        f.write(png)
    opaque = subprocess.run(["identify", "-format", "%w %h %[opaque]", base + "-maskable.png"],
                            capture_output=True, text=True, check=True).stdout.lower().split()
    width, height = (int(v) for v in sizes.split("x"))
    check(opaque == [str(width), str(height), "true"],
          "the maskable icon is not an opaque %s picture: %s" % (sizes, opaque))
    grey(base + "-maskable.png")
    picture = screenshot.read_pnm(base + "-maskable.pgm")
    bright = [(i % width, i // width) for i, v in enumerate(picture.pixels) if v > BRIGHT]
    reach = max(math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) for x, y in bright)
    print("maskable icon %s: %d bright pixels, the farthest %.1f pixels from the centre"
          % (sizes, len(bright), reach))
    check(len(bright) > 0.1 * width * height, "the maskable icon shows no fountain")
    check(reach <= SAFE_ZONE * width, "the maskable icon's picture reaches %.1f pixels from the "
          "centre, beyond the safe zone's %.1f" % (reach, SAFE_ZONE * width))


def accessible(b, where):
    """What a screen reader and an accessibility engine see: no violation, every button named
    in words, the live regions of the messages and the note there before either."""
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
    # So is the note's over the picture (a lost context, the hint), which may hold the hint by
    # now on a slow start.
    region = b.evaluate("(m => [m.getAttribute('role'), getComputedStyle(m).display, "
                        "getComputedStyle(m).visibility])(document.getElementById('note'))")
    check(region == ["status", "block", "visible"],
          "%s: the note's live region is not there: %s" % (where, region))
    print("%s: %d buttons named in words, no violations" % (where, len(names)))


def test_accessible_on_desktop_and_phone(engine, server, parts):
    """A main landmark, a heading, every button named in words, a live region for the
    messages, and no violation of WCAG 2.1 A and AA or of best practice, with the key line
    (desktop) and with the buttons (phone, where the engine can emulate one)."""
    with browser.start(engine) as b:
        first_frame(b, server.url)
        accessible(b, "desktop 800x630")
    if parts.missing("touch", "the phone"):
        return
    with browser.start(engine) as b:
        b.viewport(390, 844, 3, touch=True)
        b.open(server.url)
        b.wait_frames(1, "the first frame", seconds=60)
        take_touch(b)
        accessible(b, "phone 390x844")


# --- installed, on bad networks, offline, a new build -----------------------------------------

def site_copy(site_dir, work, name):
    folder = os.path.join(work, name)
    shutil.copytree(site_dir, folder)
    return folder


def test_worker_on_bad_networks(engine, site_dir, work, parts):
    """The first visit caches the site, downloading each file once (in Chromium: installable,
    with no errors); a repeat visit on a network that takes requests and never answers shows
    the fountain from the cache; after a rebuild with a changed file the next visit is the old
    build at once while the new one is fetched, and the visit after it the new build, whose
    cache replaces the old; with the server gone (and in Chromium the network emulated
    offline), a reload shows that build's fountain from the cache."""
    folder = site_copy(site_dir, work, "offline-site")
    site = browser.Server(folder)
    try:
        with browser.start(engine) as b:
            first_frame(b, site.url)
            check(b.evaluate("'serviceWorker' in navigator && isSecureContext"),
                  "the page has no navigator.serviceWorker")
            first, files = browser.site_cache(folder)
            browser.wait_site_cache(b, first, files)
            if not parts.missing("http_cache", "each file downloaded once"):
                downloaded_once(site, folder)
            if engine == "chromium":
                installable(b)
            network_hangs(b, site)
            rebuilt(b, site, folder, first, files)
            site.close()
            offline(b, site, engine, work)
    finally:
        site.close()


# How far a first visit's downloads may go beyond the site's size: HTTP's headers, which
# site.answers does not count, are all it may add.
FIRST_VISIT_SLACK = 1.03


def downloaded_once(site, folder):
    """The page's files and the service worker's cache came from one download of each."""
    size = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
    bodies = [(path, length) for path, status, length in site.answers if status == 200]
    paths = [path for path, _ in bodies]
    twice = sorted(set(p for p in paths if paths.count(p) > 1))
    total = sum(length for _, length in bodies)
    print("first visit: %d requests, %d bytes for a site of %d" % (len(site.answers), total, size))
    check(not twice, "the first visit downloaded %s more than once: %s" % (twice, site.answers))
    check(total <= size * FIRST_VISIT_SLACK, "the first visit downloaded %d bytes for a site of %d"
          % (total, size))


# How soon a visit with the whole build cached shows the fountain when the network answers
# nothing at all, from the navigation's start.
HUNG_FIRST_FRAME_MS = 5000


def network_hangs(b, site):
    """Every request held and never answered: the fountain shows from the cache all the same,
    and soon."""
    answered = len(site.answers)
    site.hold()
    try:
        try:
            b.open(site.url)
        except Exception as e:  # each driver's own way of giving up on a page that never came
            harness.fail("with the network hanging, the page did not come from the cache: %s"
                         % (str(e) or type(e).__name__))
        b.wait_frames(1, "a frame while the network answers nothing", seconds=60)
        first = b.evaluate("window.orvanel.firstFrameMs")
        check(len(site.answers) == answered, "the network answered %s"
              % site.answers[answered:])
    finally:
        site.release()
    print("the network hanging: the first frame after %.0f ms" % first)
    check(first < HUNG_FIRST_FRAME_MS, "with the network hanging the first frame came after %.0f "
          "ms" % first)


def installable(b):
    errors = b.send("Page.getInstallabilityErrors")["installabilityErrors"]
    check(not errors, "not installable: %s" % errors)
    manifest = b.send("Page.getAppManifest")
    check(not manifest.get("errors"), "the manifest has errors: %s" % manifest.get("errors"))


def rebuilt(b, site, folder, first, files):
    """A new build whose page has another title: the next visit is the old build, served at
    once, while the browser fetches the new worker; that one takes over once the page has
    drawn, and the visit after gets the new build."""
    with open(os.path.join(folder, "index.html")) as f:
        text = f.read()
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(text.replace("<title>Orvanel", "<title>Orvanel, rebuilt", 1))
    subprocess.run([sys.executable, FINISH_SITE, folder], check=True)
    second = browser.site_cache(folder)[0]
    check(second != first, "a changed page left the cache's name %s" % first)
    b.open(site.url)
    check(not b.evaluate("document.title").startswith("Orvanel, rebuilt"),
          "the next visit after a rebuild waited for the new page")
    b.wait_frames(1, "the next visit's first frame", seconds=60)
    browser.wait_site_cache(b, second, files)
    b.open(site.url)
    check(b.evaluate("document.title").startswith("Orvanel, rebuilt"),
          "the visit after the next did not get the new page")
    print("cache orvanel-%s replaced by orvanel-%s" % (first, second))


def offline(b, site, engine, work):
    """With the server closed, a reload shows the rebuilt site's fountain from the cache."""
    if engine == "chromium":
        b.send("Network.enable")
        b.send("Network.emulateNetworkConditions", offline=True, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)
    b.open(site.url)
    b.wait_frames(1, "a frame from the cached site", seconds=60)
    page = Page(b, work, engine)
    page.type("s")  # at once: the camera drifts past the fountain in 5 s
    check(b.evaluate("document.title").startswith("Orvanel, rebuilt"),
          "offline, the cache served the old build's page")
    picture = pictures.settled(page, "offline")
    page.page_shot("offline")
    print("offline: %s" % picture)


# A phone network's round trip (4G's take 50 to 100 ms): every answer of the server held back
# this long. The server asks the browser to check each file with it before using its HTTP cache
# (no-cache), as a site whose file names stay the same from build to build needs so that
# visitors get a new build. A machine busy enough makes a first frame's CPU swing by more than a
# shorter round trip's four: the page, page.js, orvanel.js and orvanel.wasm, one after another.
PHONE_DELAY_S = 0.1
PHONE_ROUNDS = 5
# Rounds first dropped: the browser keeps the program's compiled code for each way the program
# comes (the HTTP cache, the worker's cache) only once it has compiled it fully, in the
# background, which on a busy machine takes more than one visit.
PHONE_WARM_UP_ROUNDS = 2


def test_repeat_visit_on_a_phone_network(engine, site_dir, work, parts):
    """A repeat visit with the service worker shows the first frame no later than the same
    visit made past the worker, from the browser's HTTP cache alone, with each answer delayed
    as on a phone network: medians of rounds, the two taking turns."""
    parts.need("bypass_worker", "the repeat visit against the HTTP cache alone")
    folder = site_copy(site_dir, work, "phone-site")
    site = browser.Server(folder)
    site.cache_control = "no-cache"
    try:
        with browser.start(engine) as b:
            first_frame(b, site.url)
            browser.wait_site_cache(b, *browser.site_cache(folder))
            b.send("Network.enable")
            site.delay = PHONE_DELAY_S
            found = {True: [], False: []}
            for r in range(PHONE_WARM_UP_ROUNDS + PHONE_ROUNDS):
                for through_worker in ((True, False) if r % 2 else (False, True)):
                    b.send("Network.setBypassServiceWorker", bypass=not through_worker)
                    b.open(site.url)
                    first = b.wait_for("window.orvanel && window.orvanel.firstFrameMs",
                                       "the first frame", 60)
                    if r >= PHONE_WARM_UP_ROUNDS:
                        found[through_worker].append(first)
            no_complaints(b, site)
    finally:
        site.close()
    worker_ms, cache_ms = statistics.median(found[True]), statistics.median(found[False])
    print("repeat visits, answers %d ms late: through the worker %s, median %.0f ms; from the "
          "HTTP cache alone %s, median %.0f ms" % (1000 * PHONE_DELAY_S, found[True], worker_ms,
                                                   found[False], cache_ms))
    check(worker_ms <= cache_ms, "through the service worker a repeat visit's first frame came "
          "after %.0f ms, later than the %.0f ms of the HTTP cache alone" % (worker_ms, cache_ms))


# --- where it cannot run ----------------------------------------------------------------------

def message(b):
    """The page's message, once it shows."""
    text = b.wait_for("window.orvanel && window.orvanel.message", "the page's message")
    shown = b.evaluate("(m => getComputedStyle(m).display != 'none' && m.offsetWidth > 0"
                       " && m.innerText.length > 0)(document.getElementById('message'))")
    check(shown, "the message is not visible")
    print("message: %s" % text)
    return text


def test_without_webgl(engine, server):
    """With WebGL turned off the page says so in words, and no frame runs."""
    with browser.start(engine, webgl=False) as b:
        b.open(server.url)
        text = message(b)
        check("WebGL2" in text, "the message does not name WebGL2: %s" % text)
        check(b.frames() == 0, "frames ran without WebGL")
        no_complaints(b, server)


# --- a lost context -----------------------------------------------------------------------

# The extension as the context hands it out, kept for the restore: a lost context hands out none.
LOSE_CONTEXT = ("(window.__loseContext = document.getElementById('canvas').getContext('webgl2')"
                ".getExtension('WEBGL_lose_context'), __loseContext.loseContext(), true)")
RESTORE_CONTEXT = "(window.__loseContext.restoreContext(), true)"
# A lost context answers getError() once with this; the program never asks, so it may be there.
CONTEXT_LOST_WEBGL = 0x9242


def test_context_lost_and_restored(engine, server, work):
    """The browser takes the WebGL context back (WEBGL_lose_context) twice: each time the frames
    stop and a note over the picture says so, leaving the controls in place; given back, once at
    once and once after the note has said to reload, the fountain is there again where the same
    camera sees it, and moving, with no GL error and nothing on the console."""
    with browser.start(engine) as b:
        page = Page(b, work, engine)
        b.viewport(800, 630)
        stopped_from_the_start(b, server)
        # Turned away from the start: a camera made anew would show the fountain in the middle.
        page.type(*["k"] * 5)
        before = pictures.settled(page, "before-loss", lambda p: p.cx > p.width / 2 + 50,
                                  "the fountain more than 50 pixels right")
        print("before the loss: %s" % before)
        check(gl_error(b) == 0, "a GL error before the context was lost")
        for restore in ("at once", "once the note says to reload"):
            lost_note = context_lost(page)
            if restore != "at once":
                lost_note = b.wait_for("window.orvanel.note && /[Rr]eload/.test(window.orvanel."
                                       "note) && window.orvanel.note", "the note to say to reload")
                page.page_shot("context-lost")
            print("lost, given back %s: %s" % (restore, lost_note))
            b.evaluate(RESTORE_CONTEXT)
            b.wait_for("window.orvanel.note === null", "the note to go once the context is back")
            back = pictures.settled(page, "restored", lambda p: p.count > 0, "a fountain")
            moving = pictures.drawn_after(page, back, "restored-moving")
            print("given back %s: %s, then %s" % (restore, back, moving))
            check(abs(back.cx - before.cx) <= pictures.STILL_AXIS and
                  abs(back.bottom - before.bottom) <= pictures.STILL_BASE,
                  "given back %s, the fountain is not where the camera saw it: %s, before %s"
                  % (restore, back, before))
            check(gl_error(b) == 0, "a GL error after the context came back %s" % restore)
        page.page_shot("context-back")
        no_complaints(b, server)


def context_lost(page):
    """Loses the context: the frames stop, a note over the picture says what happened, and the
    controls stay in place and in sight; the note's text."""
    b = page.b
    b.evaluate(LOSE_CONTEXT)
    text = b.wait_for("window.orvanel.note", "the note that the context is lost")
    check("WebGL" in text and "first particles" in text,
          "the note does not say what was lost and what comes back: %s" % text)
    frames = b.frames()
    b.wait_for("new Promise(r => requestAnimationFrame(() => requestAnimationFrame("
               "() => r(true))))", "two animation frames")
    check(b.frames() == frames, "frames ran on after the context was lost")
    check(b.evaluate("window.orvanel.message") is None, "a message covers the page: %s"
          % b.evaluate("window.orvanel.message"))
    note, canvas = b.rect("#note"), b.rect("#canvas")
    check(note[1] + note[3] <= canvas[1] + canvas[3] / 2,
          "the note covers more than the top half of the picture: %s in %s" % (note, canvas))
    page.inside("#fullscreen")
    error = gl_error(b)
    check(error in (0, CONTEXT_LOST_WEBGL), "GL error 0x%x while the context was lost" % error)
    return text


def gl_error(b):
    return b.evaluate("document.getElementById('canvas').getContext('webgl2').getError()")


def test_from_a_file(engine, site_dir):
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


def test_without_javascript(engine, server, work):
    """With JavaScript off the page says so in words: a few lines of bright text across the
    middle of the black page. Nothing in the page runs to say when it has been drawn (and a
    browser may hand over a picture before it has painted the page), so pictures are taken
    until one shows that, or the deadline passes."""
    with browser.start(engine, javascript=False) as b:
        b.viewport(800, 630)
        b.open(server.url)
        path = os.path.join(work, "%s-no-javascript.png" % engine)
        deadline = time.monotonic() + 30
        while True:
            b.screenshot(path)
            grey(path)
            text = screenshot.Measurement.of_file(path[:-4] + ".pgm")
            if (500 < text.count < 0.05 * text.width * text.height and
                    text.right - text.left > 300 and text.bottom - text.top < 150 and
                    text.top < text.height / 2 < text.bottom):
                break
            check(time.monotonic() < deadline, "no lines of text in the middle of the page "
                  "without JavaScript within 30 s: %s" % text)
            time.sleep(0.2)
        print("without JavaScript: %s" % text)


def cut_point(path, fault):
    """Where a file is cut short: at its middle, or just after its first statement (emscripten's
    loader opens with one, `var Module=...;`), where what is left still runs."""
    if fault == "cut short":
        return os.path.getsize(path) // 2
    with open(path, "rb") as f:
        end = f.read(4096).find(b";")
    check(end > 0, "%s has no statement in its first 4096 bytes" % path)
    return end + 1


@pytest.fixture(scope="module")
def one_browser(engine):
    """One browser for a table of cases that each open a page of their own."""
    with browser.start(engine) as b:
        yield b


# A site that arrived only in part (a half-finished upload, a blocked file): the file, and what
# is wrong with it. Cut where one of its statements ends, orvanel.js runs without an error.
PARTS_MISSING = (("orvanel.js", "missing"), ("orvanel.js", "cut short"),
                 ("orvanel.js", "cut at a statement's end"),
                 ("orvanel.wasm", "missing"), ("orvanel.wasm", "cut short"))


@pytest.mark.parametrize("name, fault", PARTS_MISSING,
                         ids=["%s %s" % case for case in PARTS_MISSING])
def test_site_in_part(one_browser, site_dir, work, name, fault):
    """Without the file or with it cut short, the page names the file in words within seconds,
    and no frame runs."""
    b = one_browser
    folder = os.path.join(work, "part-%s-%s" % (name, re.sub(r"\W+", "-", fault)))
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
        text = message(b)
        print("%s %s: message after %.1f s" % (name, fault, time.monotonic() - began))
        # Two animation frames: the message has been painted.
        b.evaluate("new Promise(r => requestAnimationFrame(() => "
                   "requestAnimationFrame(() => r(true))))")
        b.screenshot(folder + ".png")
    finally:
        part.close()
    check(name in text, "the message does not name %s: %s" % (name, text))
    check(b.frames() == 0, "frames ran without all of the program")
