#!/usr/bin/env python3
# The README's picture of the page, docs/web.png: the site in headless Chromium, its canvas
# 800 x 600 above the line of keys, the camera stopped at once as a visitor would with S, after
# the fountain has built up. Run by scripts/make-pictures.sh.
#
#   picture.py SITE_DIR OUTPUT.png
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402



def main():
    if len(sys.argv) != 3:
        sys.exit("usage: picture.py SITE_DIR OUTPUT.png")
    server = browser.Server(sys.argv[1])
    with browser.Browser() as b:
        b.resize(800, 640)
        b.open(server.url)
        b.wait_frames(1, "the first frame", seconds=60)
        b.key("s", "KeyS", 83, text="s")
        bar = b.evaluate("document.getElementById('keys').offsetHeight")
        b.resize(800, 600 + bar)
        b.wait_for("window.orvanel.height == 600", "the canvas to be 800 x 600")
        b.wait_frames(20, "the fountain to build up", seconds=120)
        b.screenshot(sys.argv[2])
        complaints = b.complaints()
    server.close()
    if complaints:
        sys.exit("picture.py: the console has errors or warnings:\n  " + "\n  ".join(complaints))


if __name__ == "__main__":
    main()
