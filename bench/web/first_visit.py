#!/usr/bin/env python3
# A first visit's first paint and first frame, for docs/performance.md: each site folder given is
# opened in a fresh browser of the engine, the folders taking turns round by round, and the page's
# own clock read: the browser's first contentful paint (where the engine reports one) and the end
# of the fountain's first frame, both in ms from the navigation's start. Comparing two builds of
# the page (one before a change, one after) on the same busy machine is what it is for.
#
#   python3 -m bench.web.first_visit [--engine chromium|firefox|webkit] [--rounds N] SITE_DIR...
import argparse
import os
import statistics
import sys

from tests.web import browser

READ = ("[window.orvanel.firstFrameMs, (performance.getEntriesByName('first-contentful-paint')[0]"
        " || {}).startTime || null]")


def first_visit(engine, url):
    """[first contentful paint or None, end of the first frame] of one visit in a fresh browser,
    ms from the navigation's start."""
    with browser.start(engine) as b:
        b.viewport(800, 630)
        b.open(url)
        b.wait_for("window.orvanel && window.orvanel.firstFrameMs !== null", "the first frame",
                   seconds=60)
        # The paint entry is queued once the paint is on screen, which can be after the first
        # frame has ended; an engine that reports none gets 5 s.
        try:
            b.wait_for("performance.getEntriesByName('first-contentful-paint').length",
                       "the first contentful paint", seconds=5)
        except browser.Failure:
            pass
        frame, paint = b.evaluate(READ)
        complaints = b.complaints()
        if complaints:
            sys.exit("first_visit.py: the console has errors or warnings:\n  "
                     + "\n  ".join(complaints))
    return paint, frame


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default="chromium", choices=browser.ENGINES)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("sites", nargs="+")
    args = parser.parse_args()
    servers = [browser.Server(os.path.abspath(site), record=True) for site in args.sites]
    found = {site: [] for site in args.sites}
    for r in range(args.rounds + 1):  # round 0 warms the disk cache and is dropped
        order = list(zip(args.sites, servers))
        if r % 2:
            order.reverse()
        for site, server in order:
            visit = first_visit(args.engine, server.url)
            if r > 0:
                found[site].append(visit)
    for server in servers:
        server.close()

    def spread(values):
        values = [v for v in values if v is not None]
        if not values:
            return "not reported"
        return "%.0f (%.0f–%.0f)" % (statistics.median(values), min(values), max(values))

    print("| Site (%s), first visit | First contentful paint, ms | End of the first frame, ms |"
          % args.engine)
    print("|---|---|---|")
    for site in args.sites:
        paints, frames = zip(*found[site])
        print("| %s | %s | %s |" % (site, spread(paints), spread(frames)))
    print("Medians (min–max) over %d rounds after a warm-up round, the sites taking turns."
          % args.rounds)


if __name__ == "__main__":
    main()
