#!/usr/bin/env python3
# A repeat visit's first frame in headless Chromium, for docs/performance.md: each site folder
# given is visited once in a fresh browser, so that its service worker holds the build, then
# again round by round, through the worker and past it (DevTools' Network.setBypassServiceWorker:
# the browser's HTTP cache alone), the two taking turns, with every answer of the server held
# back by each delay given, as on a phone network; then once with every request held and never
# answered, as on a network that hangs. The server sends each file with the Cache-Control given
# (default no-cache: the HTTP cache asks the server before it uses a file). Prints a Markdown
# table of medians (min-max), ms from the navigation's start to the end of the first frame.
#
#   python3 -m bench.web.repeat_visit [--rounds N] [--delays MS,...] [--cache-control VALUE]
#       SITE_DIR...
import argparse
import os
import shutil
import statistics
import tempfile

import websocket

from tests.web import browser
from tests.web import chromium

WARM_UP_ROUNDS = 2  # dropped: the browser keeps a visit's compiled program once compiled fully
HUNG_SECONDS = 20   # how long a visit on a network that never answers is given


def first_frame(b, url):
    """The end of the first frame of a visit to `url`, ms from its navigation's start."""
    b.open(url)
    return b.wait_for("window.orvanel && window.orvanel.firstFrameMs", "the first frame", 60)


def first_frame_hung(b, url):
    """As first_frame, on a network that never answers: None when the page has not even come
    within HUNG_SECONDS (DevTools' navigation answers once it has)."""
    b.socket.settimeout(HUNG_SECONDS)
    try:
        b.send("Page.navigate", url=url)
    except websocket.WebSocketTimeoutException:
        return None
    finally:
        b.socket.settimeout(b.timeout)
    return b.wait_for("window.orvanel && window.orvanel.firstFrameMs", "the first frame",
                      HUNG_SECONDS)


def visits(folder, delays, rounds, cache_control):
    """{(delay, through the worker): [first frames]} and the hung visit's first frame."""
    site = browser.Server(folder)
    site.cache_control = cache_control
    found = {}
    try:
        with chromium.Browser() as b:
            b.viewport(800, 630)
            b.open(site.url)
            b.wait_for("window.orvanel && window.orvanel.firstFrameMs", "the first frame", 60)
            browser.wait_site_cache(b, *browser.site_cache(folder))
            b.send("Network.enable")
            for delay in delays:
                site.delay = delay / 1000
                for r in range(WARM_UP_ROUNDS + rounds):
                    for worker in ((True, False) if r % 2 else (False, True)):
                        b.send("Network.setBypassServiceWorker", bypass=not worker)
                        frame = first_frame(b, site.url)
                        if r >= WARM_UP_ROUNDS:
                            found.setdefault((delay, worker), []).append(frame)
            b.send("Network.setBypassServiceWorker", bypass=False)
            site.delay = 0
            site.hold()
            hung = first_frame_hung(b, site.url)
            site.release()
    finally:
        site.close()
    return found, hung


def spread(values):
    return "%.0f (%.0f–%.0f)" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--delays", default="0,40,100")
    parser.add_argument("--cache-control", default="no-cache")
    parser.add_argument("sites", nargs="+")
    args = parser.parse_args()
    delays = [int(d) for d in args.delays.split(",")]
    print("| Site | Each answer late by | Through the worker, ms | HTTP cache alone, ms |")
    print("|---|---|---|---|")
    hung = {}
    for site in args.sites:
        work = tempfile.mkdtemp(prefix="orvanel-repeat.")
        folder = os.path.join(work, "site")
        shutil.copytree(site, folder)
        found, hung[site] = visits(folder, delays, args.rounds, args.cache_control)
        shutil.rmtree(work, ignore_errors=True)
        for delay in delays:
            print("| %s | %d ms | %s | %s |" % (site, delay, spread(found[(delay, True)]),
                                               spread(found[(delay, False)])))
    print()
    print("| Site | A visit with every request held, first frame |")
    print("|---|---|")
    for site in args.sites:
        print("| %s | %s |" % (site, "%.0f ms" % hung[site] if hung[site] else
                               "none within %d s" % HUNG_SECONDS))
    print()
    print("Medians (min–max) over %d rounds after %d warm-up rounds, the two ways taking turns; "
          "every answer sent with Cache-Control: %s." % (args.rounds, WARM_UP_ROUNDS,
                                                        args.cache_control))


if __name__ == "__main__":
    main()
