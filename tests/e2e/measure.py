#!/usr/bin/env python3
# Measures the bright part of a grey screenshot (a PGM) for the end-to-end scripts; lib.sh calls
# it. Prints "width height count cx cy left top right bottom digest" for the pixels whose grey
# level is at least a tenth of full scale; with no bright pixel, count is 0 and the next six are
# -1. The digest (CRC-32 of every pixel, in hex) tells two pictures apart: the particles move in
# every frame, so a picture with another digest is a frame drawn since.
import sys
import zlib

THRESHOLD = 26  # of 255: a tenth; the background is cleared to pure black


def grey_pixels(path):
    """Width, height and the 8-bit grey bytes, row by row, of a binary PGM (as import writes)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:  # P5, width, height, maxval, each ended by whitespace
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P5" or fields[3] != b"255":
        sys.exit("measure.py: %s is not an 8-bit grey PGM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height]
    if len(pixels) != width * height:
        sys.exit("measure.py: %s is cut short" % path)
    return width, height, pixels


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: measure.py PICTURE.pgm")
    width, height, data = grey_pixels(sys.argv[1])
    # One byte per pixel, 1 where bright: counting then runs in C, not in a Python loop.
    bright = data.translate(bytes(1 if v >= THRESHOLD else 0 for v in range(256)))
    rows = [bright[y * width:(y + 1) * width].count(1) for y in range(height)]
    cols = [bright[x::width].count(1) for x in range(width)]
    count = sum(rows)
    digest = "%08x" % zlib.crc32(data)
    if count == 0:
        print(width, height, 0, -1, -1, -1, -1, -1, -1, digest)
        return
    cx = sum(x * c for x, c in enumerate(cols)) / count
    cy = sum(y * c for y, c in enumerate(rows)) / count
    left = next(x for x, c in enumerate(cols) if c)
    right = max(x for x, c in enumerate(cols) if c)
    top = next(y for y, c in enumerate(rows) if c)
    bottom = max(y for y, c in enumerate(rows) if c)
    print(width, height, count, "%.1f" % cx, "%.1f" % cy, left, top, right, bottom, digest)


main()
