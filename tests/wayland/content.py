#!/usr/bin/env python3
# Finds orvanel's content area in a picture of a whole output (a binary PPM) for the Wayland
# end-to-end scripts of compositors that draw no decorations of their own, where GLFW draws a
# title bar through libdecor above the content. Usage: content.py PPM [X Y WIDTH HEIGHT]
#
# Prints "X Y WIDTH HEIGHT TITLE": the content area and the height of the title bar above it, or
# nothing when no window is found. With a rectangle (the window as the compositor reports it,
# title bar included) the window is that; without one it is found by its colours, which works
# on mutter's blue background: the window and its title bar are grey to black, each channel
# within a few levels of the others, and the fountain's colours lie inside it. The title bar ends
# where the content's pure black begins, in a column near the left side, far from the fountain.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import screenshot  # noqa: E402


def main():
    if len(sys.argv) not in (2, 6):
        sys.exit("usage: content.py PPM [X Y WIDTH HEIGHT]")
    try:
        picture = screenshot.read_pnm(sys.argv[1])
    except (OSError, screenshot.PictureError) as e:
        sys.exit("content.py: %s" % e)
    if picture.channels != 3:
        sys.exit("content.py: %s is not a colour picture (PPM)" % sys.argv[1])
    width, height, pixel = picture.width, picture.height, picture.pixel

    def neutral(x, y):
        return max(pixel(x, y)) - min(pixel(x, y)) <= 6

    if len(sys.argv) == 6:
        left, top, w, h = map(int, sys.argv[2:])
        right, bottom = left + w - 1, top + h - 1
    else:
        best = None
        for y in range(0, height, 8):
            xs = [x for x in range(width) if neutral(x, y)]
            if xs and (best is None or xs[-1] - xs[0] > best[1] - best[0]):
                best = (xs[0], xs[-1])
        if best is None or best[1] - best[0] < 100:
            return
        left, right = best
    column = left + 24  # clear of the title bar's rounded corner
    if len(sys.argv) == 2:
        ys = [y for y in range(height) if neutral(column, y)]
        top, bottom = ys[0], ys[-1]
    content = top
    while content < bottom and pixel(column, content) != (0, 0, 0):
        content += 1
    print(left, content, right - left + 1, bottom + 1 - content, content - top)


main()
