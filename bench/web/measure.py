#!/usr/bin/env python3
# The browser build's measurements for docs/performance.md, run by scripts/perf.sh: the cost per
# frame of the site and of the bare WebGL2 mechanism (mechanism.html) with an 800 x 600 canvas,
# interleaved over several rounds; the time from navigation to the first frame of the fountain;
# and the site's size. In Chromium (the default) or, with --engine, Firefox or WebKit through the
# browser tests' drivers. Prints Markdown tables and writes "key value" lines to the summary file.
#
#   python3 -m bench.web.measure [--engine chromium|firefox|webkit] SITE_DIR SUMMARY_FILE [ROUNDS]
#
# A frame's cost is measured two ways over the same frames: wall time, and the CPU time of every
# process of the browser (the page's renderer, and the GPU process where SwiftShader draws). The
# machine is shared, so wall time swings with whatever else runs; CPU time counts only the work
# the browser did, and the goal is judged on it, as the desktop benchmark judges its own.
import os
import statistics
import sys
import time

from tests.e2e import keyboard
from tests.web import browser, chromium, picture

ENGINE_NAMES = {"chromium": "headless Chromium", "firefox": "headless Firefox ESR",
                "webkit": "WebKitGTK's MiniBrowser under Xvfb"}
WARM_FRAMES = 20   # after the page's first frame, before counting
FRAMES = 40        # counted per block; its ends are read within about 20 ms of a frame's end
TICKS = os.sysconf("SC_CLK_TCK")


def browser_cpu_seconds(root):
    """User and system CPU time of `root` and every process below it, by process id."""
    parents, times = {}, {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # ended meanwhile
        parents[int(pid)] = int(fields[1])
        times[int(pid)] = (int(fields[11]) + int(fields[12])) / TICKS
    def below_root(pid):
        while pid > 1:
            if pid == root:
                return True
            pid = parents.get(pid, 0)
        return False
    return {pid: t for pid, t in times.items() if below_root(pid)}


class PacedClock:
    """Virtual time that follows the wall clock in steps of about 20 ms, from a pause on.
    Frames run as fast as the browser draws them and their clock moves as in real time, but
    nothing moves it before the first step: see block()."""

    def __init__(self, b):
        self.b = b
        b.send("Emulation.setVirtualTimePolicy", policy="pause")
        self.last = time.monotonic()

    def step(self):
        now = time.monotonic()
        self.b.send("Emulation.setVirtualTimePolicy", policy="advance",
                    budget=1000 * (now - self.last))
        self.b.wait_event("Emulation.virtualTimeBudgetExpired")
        self.last = now

    def until_frame(self, target, seconds=120):
        """Steps until the page has drawn `target` frames; the wall and CPU clocks read right
        after. Each step costs the page the same small work, whichever page it is."""
        deadline = time.monotonic() + seconds
        while True:
            self.step()
            if self.b.frames() >= target:
                return time.monotonic(), browser_cpu_seconds(self.b.process.pid)
            if time.monotonic() > deadline:
                raise browser.Failure("timed out after %d s waiting for frame %d"
                                      % (seconds, target))
            time.sleep(0.02)


def open_page(url, is_site):
    """A fresh browser with `url` loaded, and its clock, paused, once the page draws. The site's
    camera then gets S before its first tick, so it stands exactly where it starts, (0, 5, 30),
    where the bare mechanism's camera stands, as the desktop benchmark holds both: the site is
    opened with virtual time standing still (picture.py). The bare page has no camera to stop."""
    if not is_site:
        b = chromium.Browser()
        try:
            b.viewport(800, 600)
            b.open(url)
            b.wait_frames(1, "the first frame", seconds=60)
        except BaseException:
            b.close()
            raise
        return b, PacedClock(b)
    b, _ = picture.open_with_time_still(url)
    clock = PacedClock(b)
    b.press(keyboard.KEYS["s"])
    return b, clock


def cost_block(url, is_site):
    """One page in a fresh browser: (wall ms per frame, CPU ms per frame, canvas size)."""
    b, clock = open_page(url, is_site)
    with b:
        clock.until_frame(b.frames() + WARM_FRAMES)
        start = b.frames() + 1
        wall0, cpu0 = clock.until_frame(start)
        wall1, cpu1 = clock.until_frame(start + FRAMES)
        size = b.evaluate("[document.getElementById('canvas').width, "
                          "document.getElementById('canvas').height]")
        complain(b)
    cpu = sum(cpu1[pid] - cpu0[pid] for pid in cpu1 if pid in cpu0)
    return 1000 * (wall1 - wall0) / FRAMES, 1000 * cpu / FRAMES, size


# --- Firefox and WebKit: real time ------------------------------------------------------------
# Neither offers Chromium's virtual time, so their frames run in real time and the page's frames
# are counted as they come. The site's camera still stands at its start, as the bare mechanism's
# does: its wasm is held back by the server until the page has loaded, and the first frame hears
# S before its first tick (browser.STOP_BEFORE_FIRST_TICK).


def until_frame_real_time(b, target, seconds=120):
    """Polls every 10 ms until the page has drawn `target` frames; the wall and CPU clocks read
    right after. Each poll costs the page the same small work, whichever page it is."""
    deadline = time.monotonic() + seconds
    while b.frames() < target:
        if time.monotonic() > deadline:
            raise browser.Failure("timed out after %d s waiting for frame %d" % (seconds, target))
        time.sleep(0.01)
    return time.monotonic(), browser_cpu_seconds(b.process.pid)


def cost_block_real_time(engine, server, wasm, url, is_site):
    """One page in a fresh browser of `engine`: (wall ms per frame, CPU ms per frame, size).
    `wasm` is the program's path on `server`."""
    with browser.start(engine) as b:
        b.viewport(800, 600)
        if is_site:
            server.hold(wasm)
        b.open(url)
        if is_site:
            bar = b.evaluate("document.getElementById('keys').offsetHeight")
            b.viewport(800, 600 + bar)  # the canvas 800 x 600 above the line of keys
            b.evaluate(browser.STOP_BEFORE_FIRST_TICK)
            server.release()
        b.wait_frames(1, "the first frame", seconds=60)
        until_frame_real_time(b, b.frames() + WARM_FRAMES)
        start = b.frames() + 1
        wall0, cpu0 = until_frame_real_time(b, start)
        wall1, cpu1 = until_frame_real_time(b, start + FRAMES)
        size = b.evaluate("[document.getElementById('canvas').width, "
                          "document.getElementById('canvas').height]")
        complain(b)
    cpu = sum(cpu1[pid] - cpu0[pid] for pid in cpu1 if pid in cpu0)
    return 1000 * (wall1 - wall0) / FRAMES, 1000 * cpu / FRAMES, size


def first_frames_real_time(engine, url):
    """As first_frames, in a fresh browser of `engine`."""
    visits = []
    with browser.start(engine) as b:
        b.viewport(800, 630)
        for _ in range(2):
            b.open(url)
            b.wait_for("window.orvanel && window.orvanel.firstFrameMs !== null",
                       "the first frame", seconds=60)
            visits.append(b.evaluate("window.orvanel.firstFrameMs"))
        complain(b)
    return visits


def first_frames(url):
    """A first visit in a fresh browser, then a second visit in the same browser, in real time:
    ms from each navigation's start to the end of the site's first frame."""
    visits = []
    with chromium.Browser() as b:
        b.viewport(800, 630)
        for _ in range(2):
            # The state read below is the new document's once its load event has fired.
            b.open(url)
            b.wait_for("window.orvanel && window.orvanel.firstFrameMs !== null",
                       "the first frame", seconds=60)
            visits.append(b.evaluate("window.orvanel.firstFrameMs"))
        complain(b)
    return visits


def complain(b):
    complaints = b.complaints()
    if complaints:
        sys.exit("measure.py: the console has errors or warnings:\n  " + "\n  ".join(complaints))


def main():
    args = sys.argv[1:]
    engine = "chromium"
    if args[:1] == ["--engine"] and len(args) > 1:
        engine, args = args[1], args[2:]
    if len(args) not in (2, 3) or engine not in browser.ENGINES:
        sys.exit("usage: python3 -m bench.web.measure [--engine %s] SITE_DIR SUMMARY_FILE [ROUNDS]"
                 % "|".join(browser.ENGINES))
    site, summary = args[0], args[1]
    rounds = int(args[2]) if len(args) == 3 else 7
    here = os.path.dirname(os.path.abspath(__file__))
    # Both pages carry the console recorder WebKit's complaints are read from; it costs a
    # frame nothing.
    server = browser.Server(os.path.dirname(os.path.abspath(site)), record=True)
    site_url = server.url + os.path.basename(os.path.abspath(site)) + "/"
    wasm = os.path.basename(os.path.abspath(site)) + "/orvanel.wasm"
    bare = browser.Server(here, record=True)
    bare_url = bare.url + "mechanism.html"
    results = {"page": [], "bare": []}
    firsts, seconds = [], []
    for r in range(rounds + 1):  # round 0 warms the caches and is dropped
        order = [("page", site_url), ("bare", bare_url)]
        if r % 2:
            order.reverse()
        for name, url in order:
            if engine == "chromium":
                wall, cpu, size = cost_block(url, name == "page")
            else:
                wall, cpu, size = cost_block_real_time(engine, server, wasm, url, name == "page")
            if size != [800, 600]:
                sys.exit("measure.py: the %s's canvas is %dx%d, not 800x600" % (name, *size))
            if r > 0:
                results[name].append((wall, cpu))
        if engine == "chromium":
            first, second = first_frames(site_url)
        else:
            first, second = first_frames_real_time(engine, site_url)
        if r > 0:
            firsts.append(first)
            seconds.append(second)
    server.close()
    bare.close()

    med = statistics.median
    page_wall, page_cpu = zip(*results["page"])
    bare_wall, bare_cpu = zip(*results["bare"])
    wall_ratios = [p / q for p, q in zip(page_wall, bare_wall)]  # same round
    cpu_ratios = [p / q for p, q in zip(page_cpu, bare_cpu)]
    site_bytes = sum(os.path.getsize(os.path.join(site, n)) for n in os.listdir(site))
    with open(summary, "w") as f:
        for key, value in (("web_page_fps", 1000 / med(page_wall)),
                           ("web_bare_fps", 1000 / med(bare_wall)),
                           ("web_cost_ratio", med(cpu_ratios)),
                           ("web_cost_ratio_wall", med(wall_ratios)),
                           ("web_first_frame_ms", med(firsts)),
                           ("web_first_frame_max_ms", max(firsts)),
                           ("web_second_visit_ms", med(seconds)), ("web_site_bytes", site_bytes)):
            f.write("%s %s\n" % (key, value))

    def spread(values, digits, scale=lambda v: v):
        values = [scale(v) for v in values]
        return "%.*f (%.*f–%.*f)" % (digits, med(values), digits, min(values), digits, max(values))

    def fps(ms):
        return 1000 / ms

    print("| Page in %s, canvas %d × %d | Frames per second (wall) | Wall ms per frame | "
          "Browser CPU ms per frame |" % (ENGINE_NAMES[engine], 800, 600))
    print("|---|---|---|---|")
    for label, wall, cpu in (("the site (`build-web/site`)", page_wall, page_cpu),
                             ("the bare WebGL2 mechanism (`bench/web/mechanism.html`)", bare_wall,
                              bare_cpu)):
        print("| %s | %s | %s | %s |" % (label, spread(wall, 1, fps), spread(wall, 1),
                                         spread(cpu, 1)))
    print()
    print("| Same round | Wall, median (min–max) | CPU, median (min–max) |")
    print("|---|---|---|")
    print("| cost per frame, site / bare mechanism | %s | %s |"
          % (spread(wall_ratios, 3), spread(cpu_ratios, 3)))
    print()
    print("| Navigation to the end of the site's first frame | ms, median (min–max) |")
    print("|---|---|")
    print("| a first visit, in a fresh browser | %s |" % spread(firsts, 0))
    print("| the next visit, in the same browser | %s |" % spread(seconds, 0))
    print()
    print("Medians (min–max) over %d rounds after a discarded warm-up round, the two pages taking "
          "turns to go first; each block times %d frames after %d warm-up frames. The site's "
          "size: %d bytes (%s)." % (
              rounds, FRAMES, WARM_FRAMES, site_bytes, ", ".join(
                  "%s %d" % (n, os.path.getsize(os.path.join(site, n)))
                  for n in sorted(os.listdir(site)))))


if __name__ == "__main__":
    main()
