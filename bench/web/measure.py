#!/usr/bin/env python3
# The browser build's measurements for docs/performance.md, run by scripts/perf.sh: frames per
# second of the site and of the bare WebGL2 mechanism (mechanism.html) in headless Chromium with
# an 800 x 600 canvas, interleaved over several rounds; the time from navigation to the first
# frame of the fountain; and the site's size. Prints a Markdown table and writes "key value" lines
# to the summary file.
#
#   measure.py SITE_DIR SUMMARY_FILE [ROUNDS]
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import browser  # noqa: E402

WARM_FRAMES = 20   # after the page's first frame, before counting
WINDOW = 4.0       # seconds of frames counted per block


def block(b, url, canvas_height, stop_camera):
    """Loads `url`, lets it warm up, and returns (frames per second, first frame in ms)."""
    b.resize(800, canvas_height)
    b.open(url)
    b.wait_frames(1, "the first frame", seconds=60)
    if stop_camera:
        # S at once, as the desktop benchmark holds its camera: drifting, it would pass through
        # the fountain within seconds and draw nothing. Stopped a few units nearer than where it
        # started, it draws the same: a sprite is 30 pixels wide at any distance.
        b.key("s", "KeyS", 83, text="s")
    b.wait_frames(WARM_FRAMES, seconds=60)
    first = b.evaluate("window.orvanel.firstFrameMs")
    start_frames, start = b.frames(), time.monotonic()
    while time.monotonic() - start < WINDOW:
        time.sleep(0.25)
    frames, end = b.frames(), time.monotonic()
    return (frames - start_frames) / (end - start), first


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: measure.py SITE_DIR SUMMARY_FILE [ROUNDS]")
    site, summary = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    here = os.path.dirname(os.path.abspath(__file__))
    server = browser.Server(os.path.dirname(os.path.abspath(site)))
    site_url = server.url + os.path.basename(os.path.abspath(site)) + "/"
    bare = browser.Server(here)
    bare_url = bare.url + "mechanism.html"
    pages, bares, ratios, firsts = [], [], [], []
    with browser.Browser() as b:
        b.resize(800, 640)
        b.open(site_url)
        b.wait_frames(1, "the site's first frame", seconds=60)
        bar = b.evaluate("document.getElementById('keys').offsetHeight")
        for r in range(rounds + 1):  # round 0 warms the caches and is dropped
            order = [("page", site_url, 600 + bar), ("bare", bare_url, 600)]
            if r % 2:
                order.reverse()
            results = {}
            for name, url, height in order:
                results[name] = block(b, url, height, name == "page")
                if name == "page":
                    size = b.evaluate("[window.orvanel.width, window.orvanel.height]")
            if r == 0:
                continue
            pages.append(results["page"][0])
            bares.append(results["bare"][0])
            ratios.append(results["bare"][0] / results["page"][0])  # page's cost per frame / bare's
            firsts.append(results["page"][1])
        complaints = b.complaints()
    server.close()
    bare.close()
    if complaints:
        sys.exit("measure.py: the console has errors or warnings:\n  " + "\n  ".join(complaints))

    site_bytes = sum(os.path.getsize(os.path.join(site, n)) for n in os.listdir(site))
    med = statistics.median
    with open(summary, "w") as f:
        for key, value in (("web_page_fps", med(pages)), ("web_bare_fps", med(bares)),
                           ("web_cost_ratio", med(ratios)), ("web_first_frame_ms", med(firsts)),
                           ("web_first_frame_max_ms", max(firsts)), ("web_site_bytes", site_bytes)):
            f.write("%s %s\n" % (key, value))

    def spread(values, digits):
        return "%.*f (%.*f–%.*f)" % (digits, med(values), digits, min(values), digits, max(values))

    print("| Page in headless Chromium, canvas %d × %d | Frames per second: median (min–max) |"
          % tuple(size))
    print("|---|---|")
    print("| the site (`build-web/site`) | %s |" % spread(pages, 1))
    print("| the bare WebGL2 mechanism (`bench/web/mechanism.html`) | %s |" % spread(bares, 1))
    print("| cost per frame, site / bare mechanism, same round | %s |" % spread(ratios, 3))
    print("| navigation to the end of the site's first frame, ms | %s |" % spread(firsts, 0))
    print()
    print("%d rounds of %.0f s blocks each, after a discarded warm-up round, the two pages taking "
          "turns to go first. The site's size: %d bytes (%s)." % (
              rounds, WINDOW, site_bytes, ", ".join(
                  "%s %d" % (n, os.path.getsize(os.path.join(site, n)))
                  for n in sorted(os.listdir(site)))))


if __name__ == "__main__":
    main()
