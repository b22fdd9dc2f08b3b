#!/usr/bin/env python3
# Compares a window's _NET_WM_ICON with a PNG for the end-to-end scripts (start_close.sh).
# Usage: icon.py XPROP_OUTPUT RGBA_FILE, where XPROP_OUTPUT holds
# `xprop -notype 32c _NET_WM_ICON` ("_NET_WM_ICON = W, H, pixel, ...", each pixel alpha, red,
# green, blue from the high byte down, the top row first) and RGBA_FILE the PNG decoded by
# ImageMagick (red, green, blue, alpha bytes, the top row first). Prints "W x H, identical", or
# exits non-zero naming the first pixel that differs.
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: icon.py XPROP_OUTPUT RGBA_FILE")
    with open(sys.argv[1]) as f:
        text = f.read()
    if "=" not in text:
        sys.exit("icon.py: the window has no _NET_WM_ICON")
    values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
    with open(sys.argv[2], "rb") as f:
        rgba = f.read()
    width, height = values[:2]
    if len(values) - 2 < width * height or len(rgba) != 4 * width * height:
        sys.exit("icon.py: the window's icon is %dx%d, the picture has %d pixels"
                 % (width, height, len(rgba) // 4))
    for i in range(width * height):
        argb = values[2 + i]
        got = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255)
        want = tuple(rgba[4 * i:4 * i + 4])
        if got != want:
            sys.exit("icon.py: pixel (%d, %d) is RGBA %s in the window's icon, %s in the picture"
                     % (i % width, i // width, got, want))
    print("%dx%d, identical" % (width, height))


main()
