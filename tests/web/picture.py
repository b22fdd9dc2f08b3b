#!/usr/bin/env python3
# The README's picture of the page, docs/web.png: the site in headless Chromium, its canvas
# 800 x 600 above the line of keys, framed by the same camera keys as the desktop's picture and
# run at one tick per frame, as a 60 Hz display would show it. Run by scripts/make-pictures.sh.
#
#   python3 -m tests.web.picture SITE_DIR OUTPUT.png KEYS FRAMES
#
# KEYS is orvanel_snapshot's list ("S K*90 ..."), pressed before the first tick, as that tool
# presses them; FRAMES frames then run at 1/60 s each. Software WebGL draws a few frames a
# second, and the particles move per drawn frame while they age by the clock, so in real time
# the fountain would barely rise. Instead the browser's virtual time (DevTools Emulation) stands
# still, and a breakpoint at the end of each frame lets exactly 1/60 s of it pass before the next
# frame reads the clock: the page's own fixed-step clock then runs one tick per frame, and
# nothing of the page is changed for it.
import sys
import time

from tests.e2e import keyboard
from tests.web import browser, chromium

TICK_MS = 1000.0 / 60  # the program's tick
STEP_MS = 0.5  # how far virtual time moves at a time while the first frame is awaited

# orvanel_snapshot's key names besides the letters (S is s): the arrows, and three by the
# character they type.
NAMED = {"UP": "Up", "DOWN": "Down", "LEFT": "Left", "RIGHT": "Right",
         "[": "bracketleft", "]": "bracketright", "-": "minus"}


def parse_keys(text):
    """The key presses of a KEYS list, in order; SystemExit at a token that names no key."""
    presses = []
    for token in text.split():
        name, _, times = token.partition("*")
        if len(name) == 1 and name.isascii() and name.isalpha():
            key = keyboard.KEYS[name.lower()]
        elif name.upper() in NAMED:
            key = keyboard.KEYS[NAMED[name.upper()]]
        else:
            sys.exit("picture.py: not a key: %s" % token)
        if times and not (times.isdigit() and int(times) >= 1):
            sys.exit("picture.py: not a key: %s" % token)
        presses += [key] * int(times or 1)
    return presses


class LateFirstFrame(browser.Failure):
    """The program ticked before its first frame: its camera has left the start."""


def open_with_time_still(url, attempts=3):
    """A fresh Chromium, its viewport 800 x 600, with the page opened by start_with_time_still,
    and how far time moved before the first frame. A start whose first frame came a tick late
    (about one in twenty) is thrown away and made again, `attempts` times at most."""
    for attempt in range(attempts):
        b = chromium.Browser()
        try:
            b.viewport(800, 600)
            return b, start_with_time_still(b, url)
        except LateFirstFrame:
            b.close()
            if attempt == attempts - 1:
                raise
        except BaseException:
            b.close()
            raise


def start_with_time_still(b, url, seconds=120):
    """Opens the page with the browser's virtual time standing still from before the program
    starts, and returns once the program has drawn its first frame, before its first tick: the
    camera is where it starts when keys arrive. Returns how far virtual time moved between the
    program's start and that frame, in ms. Virtual time cannot stand still while the document
    is parsed, so the program's wasm is held back (DevTools Fetch) until the page has loaded,
    made the program's context and given its canvas its size, and time stops before it goes
    on. Standing still, time holds the first animation frame back for good unless the browser
    had one due already (about one start in ten has not): so once the program runs, time moves
    on in steps of STEP_MS until the frame is drawn, which the browser does at one of its 60 Hz
    frames: mostly within a tick, and LateFirstFrame when not (see open_with_time_still)."""
    b.send("Fetch.enable", patterns=[{"urlPattern": "*/orvanel.wasm"}])
    b.navigate(url)
    request = b.wait_event("Fetch.requestPaused")
    b.wait_for("document.readyState == 'complete'", "the page to load")
    # The page makes the program's context after its first paint, which needs time to move.
    b.wait_for("window.orvanel.contextMade", "the page to make the program's context")
    bar = b.evaluate("document.getElementById('keys').offsetHeight")
    b.viewport(800, 600 + bar)
    b.send("Emulation.setVirtualTimePolicy", policy="pause")
    b.send("Fetch.continueRequest", requestId=request["requestId"])
    b.send("Fetch.disable")
    # calledRun is set as the program's main() begins, in the task that asks for its first frame.
    b.wait_for("window.Module && Module.calledRun", "the program to start", seconds)
    still = b.evaluate("performance.now()")
    deadline = time.monotonic() + seconds
    while b.frames() < 1:
        if time.monotonic() > deadline:
            raise browser.Failure("no first frame within %d s" % seconds)
        b.send("Emulation.setVirtualTimePolicy", policy="advance", budget=STEP_MS)
        b.wait_event("Emulation.virtualTimeBudgetExpired")
    moved = b.evaluate("window.orvanel.firstFrameMs") - still
    if moved >= TICK_MS:
        raise LateFirstFrame("virtual time moved %.1f ms, a tick, before the first frame" % moved)
    size = b.evaluate("[window.orvanel.width, window.orvanel.height]")
    if size != [800, 600]:
        raise browser.Failure("the canvas is %dx%d device pixels, not 800x600" % tuple(size))
    return moved


def frames_at_60hz(b, count, moved):
    """Runs `count` frames with one tick each, after a first frame drawn `moved` ms after the
    program's start (see start_with_time_still). The page pauses at the end of each frame
    (postMainLoop), where virtual time moves on while no frame can start, so the next frame's
    clock reading is exactly that much later. The clock is read to 0.1 ms, a jitter of 0.6 % of a
    tick: the first step brings the time since the start to one and a half ticks, which leaves
    half a tick in the program's accumulator, so every frame then gains 1.5 +- 0.006 ticks and
    runs exactly one."""
    function = b.send("Runtime.evaluate", expression="window.Module.postMainLoop")["result"]
    b.send("Debugger.enable")
    breakpoint = b.send("Debugger.setBreakpointOnFunctionCall",
                        objectId=function["objectId"])["breakpointId"]
    for step in [1.5 * TICK_MS - moved] + [TICK_MS] * (count - 1):
        b.wait_event("Debugger.paused")
        b.send("Emulation.setVirtualTimePolicy", policy="advance", budget=step)
        b.wait_event("Emulation.virtualTimeBudgetExpired")
        b.send("Debugger.resume")
    # The last frame shows once it returns, and a screenshot needs the page running. Frames
    # after it would move the particles on without a tick (time stands still), so the loop
    # pauses here, through emscripten's own pause of its main loop.
    paused = b.wait_event("Debugger.paused")
    b.send("Debugger.evaluateOnCallFrame", callFrameId=paused["callFrames"][0]["callFrameId"],
           expression="Module.pauseMainLoop()")
    b.send("Debugger.removeBreakpoint", breakpointId=breakpoint)
    b.send("Debugger.resume")
    b.send("Debugger.disable")


def main():
    if len(sys.argv) != 5 or not sys.argv[4].isdigit() or int(sys.argv[4]) < 1:
        sys.exit("usage: python3 -m tests.web.picture SITE_DIR OUTPUT.png KEYS FRAMES")
    site, output, presses, count = sys.argv[1], sys.argv[2], parse_keys(sys.argv[3]), \
        int(sys.argv[4])
    server = browser.Server(site)
    b, moved = open_with_time_still(server.url)
    with b:
        for key in presses:
            b.press(key)
        frames_at_60hz(b, count, moved)
        shown = b.frames()
        b.screenshot(output)
        if b.frames() != shown:
            raise browser.Failure("frames ran on after the last one")
        complaints = b.complaints()
    server.close()
    if complaints:
        sys.exit("picture.py: the console has errors or warnings:\n  " + "\n  ".join(complaints))


if __name__ == "__main__":
    main()
