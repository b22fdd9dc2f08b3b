#!/usr/bin/env python3
# A first visit's first paint and first frame, for docs/performance.md: each site folder given is
# opened in a fresh browser of the engine, the folders taking turns round by round, and the page's
# own clock read: the browser's first contentful paint (where the engine reports one), the end
# of the fountain's first frame, and the start of the browser's next animation frame after it,
# all in ms from the navigation's start. A browser hands a frame to the screen after its script
# has ended, and WebKit starts the next animation frame only once it has shown the last, so that
# start is as soon as the first frame can have been seen (no sooner, in every engine). Comparing
# two builds of the page (one before a change, one after) on the same busy machine is what it is
# for. With --again, the next visit in the same browser too, its processes up and the site
# coming from its service worker.
#
#   python3 -m bench.web.first_visit [--engine chromium|firefox|webkit] [--rounds N] [--again]
#       SITE_DIR...
import argparse
import os
import statistics
import sys

from tests.web import browser

READ = ("[(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime || null, "
        "window.orvanel.firstFrameMs, "
        "window.__orvanelAnimationFrames.find(t => t > window.orvanel.firstFrameMs)]")


def visit(b, url):
    """[first contentful paint or None, end of the first frame, the next animation frame's start]
    of a visit to `url`, ms from its navigation's start."""
    b.open(url)
    b.wait_for("window.orvanel && window.orvanel.firstFrameMs !== null", "the first frame",
               seconds=60)
    # The paint entry is queued once the paint is on screen, which can be after the first frame
    # has ended; an engine that reports none gets 5 s.
    try:
        b.wait_for("performance.getEntriesByName('first-contentful-paint').length",
                   "the first contentful paint", seconds=5)
    except browser.Failure:
        pass
    b.wait_for("window.__orvanelAnimationFrames.some(t => t > window.orvanel.firstFrameMs)",
               "the animation frame after the first frame", seconds=60)
    return b.evaluate(READ)


def first_visits(engine, url, again):
    """A visit's figures (visit()) in a fresh browser, and with `again` those of the next visit
    in the same browser, once the site's service worker is in charge of the page."""
    with browser.start(engine) as b:
        b.viewport(800, 630)
        found = [visit(b, url)]
        if again:
            b.wait_for("navigator.serviceWorker.controller !== null", "the service worker", 60)
            found.append(visit(b, url))
        complaints = b.complaints()
        if complaints:
            sys.exit("first_visit.py: the console has errors or warnings:\n  "
                     + "\n  ".join(complaints))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default="chromium", choices=browser.ENGINES)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--again", action="store_true",
                        help="also the next visit in the same browser, through the worker")
    parser.add_argument("sites", nargs="+")
    args = parser.parse_args()
    servers = [browser.Server(os.path.abspath(site), record=True) for site in args.sites]
    visits = ("first visit", "next visit")[:2 if args.again else 1]
    found = {(site, v): [] for site in args.sites for v in visits}
    for r in range(args.rounds + 1):  # round 0 warms the disk cache and is dropped
        order = list(zip(args.sites, servers))
        if r % 2:
            order.reverse()
        for site, server in order:
            for v, figures in zip(visits, first_visits(args.engine, server.url, args.again)):
                if r > 0:
                    found[(site, v)].append(figures)
    for server in servers:
        server.close()

    def spread(values):
        values = [v for v in values if v is not None]
        if not values:
            return "not reported"
        return "%.0f (%.0f–%.0f)" % (statistics.median(values), min(values), max(values))

    print("| Site (%s) | First contentful paint, ms | End of the first frame, ms | "
          "Next animation frame, ms |" % args.engine)
    print("|---|---|---|---|")
    for site in args.sites:
        for v in visits:
            paints, frames, next_frames = zip(*found[(site, v)])
            print("| %s, %s | %s | %s | %s |" % (site, v, spread(paints), spread(frames),
                                               spread(next_frames)))
    print("Medians (min–max) over %d rounds after a warm-up round, the sites taking turns."
          % args.rounds)


if __name__ == "__main__":
    main()
