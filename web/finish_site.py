#!/usr/bin/env python3
# The last step of the site's build (web/CMakeLists.txt), once every other file is in place: the
# home-screen icons at 192 and 512 pixels made from the program's icon, the maskable one that a
# phone crops to its own shape, and the service worker (sw.js, from web/sw.js) given the site's
# files with their hashes and a cache named after their content.
#
#   finish_site.py SITE_DIR
#
# Python's standard library only, as the site build has nothing else to draw with. The output
# depends on the input bytes alone: the same site gives the same files and the same cache name.
import hashlib
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The files the service worker keeps, the page (index.html) under its address "./" too. sw.js is
# not among them: the browser fetches it on its own.
CACHED = ("index.html", "page.js", "orvanel.js", "orvanel.wasm", "icon.png", "icon-192.png",
          "icon-512.png", "icon-maskable.png", "manifest.json")
ICON_SIZES = (192, 512)
# A 64-pixel picture interpolated much further only grows in bytes: a larger icon is the one of
# the largest whole fraction of its size up to this, each pixel repeated. The 512-pixel icon
# (shown on a splash screen at a third of that or less) is 128 pixels, four times over.
SMOOTH_UP_TO = 192
# The maskable icon, which a launcher crops to its own shape and draws at 192 pixels or less, is
# 96 pixels twice over: as sharp as 192 from a 64-pixel picture, in half the bytes.
MASKABLE_SIZE = 192
MASKABLE_SMOOTH_UP_TO = 96
# What every shape a launcher crops the maskable icon to keeps: the circle at its centre whose
# radius is this fraction of the icon's size (the safe zone).
SAFE_RADIUS = 0.4
# How far a pixel's colour may lie from the plate's beside it to count as the plate.
PLATE_TOLERANCE = 8


def read_png(path):
    """An 8-bit RGBA PNG without interlace (resources/icon.png): width, height, rows of bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("%s is not a PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise SystemExit("%s: only 8-bit RGBA without interlace is read here" % path)
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def resize(width, height, rows, size):
    """The picture at size x size by bilinear interpolation between pixel centres."""
    out = []
    for y in range(size):
        fy = max(0.0, min(height - 1.0, (y + 0.5) * height / size - 0.5))
        y0 = int(fy)
        y1, wy = min(y0 + 1, height - 1), fy - y0
        line = bytearray(size * 4)
        for x in range(size):
            fx = max(0.0, min(width - 1.0, (x + 0.5) * width / size - 0.5))
            x0 = int(fx)
            x1, wx = min(x0 + 1, width - 1), fx - x0
            for c in range(4):
                top = rows[y0][x0 * 4 + c] * (1 - wx) + rows[y0][x1 * 4 + c] * wx
                bottom = rows[y1][x0 * 4 + c] * (1 - wx) + rows[y1][x1 * 4 + c] * wx
                line[x * 4 + c] = int(top * (1 - wy) + bottom * wy + 0.5)
        out.append(line)
    return out


def icon(width, height, rows, size, smooth_up_to=SMOOTH_UP_TO, draw=resize):
    """The picture at size x size: drawn by `draw` (resize, or maskable) at the largest whole
    fraction of `size` up to `smooth_up_to`, then each pixel repeated."""
    times = next(n for n in range(1, size + 1) if size % n == 0 and size // n <= smooth_up_to)
    smooth = draw(width, height, rows, size // times)
    return [bytearray(b"".join(bytes(line[x * 4:x * 4 + 4]) * times
                               for x in range(size // times)))
            for line in smooth for _ in range(times)]


def maskable(width, height, rows, size):
    """The maskable picture at size x size: the icon's plate, opaque to the edges, and its
    picture within the safe zone. The icon's colours go on under its transparent corners (the
    plate's, row by row, as its left edge shows them), so it is taken opaque, widened on each
    side by its own edge until whatever differs from the plate lies inside SAFE_RADIUS, and
    interpolated."""
    def plate(y, x):
        return all(abs(rows[y][x * 4 + c] - rows[y][c]) <= PLATE_TOLERANCE for c in range(3))

    reach = max(((x + 0.5 - width / 2) ** 2 + (y + 0.5 - height / 2) ** 2) ** 0.5
                for y in range(height) for x in range(width) if not plate(y, x))
    side = max(width, height)
    pad = max(0, math.ceil((reach / SAFE_RADIUS - side) / 2))
    opaque = []
    for y in range(-pad, height + pad):
        line = rows[min(max(y, 0), height - 1)]
        out = bytearray()
        for x in range(-pad, width + pad):
            i = min(max(x, 0), width - 1) * 4
            out += line[i:i + 3] + b"\xff"
        opaque.append(out)
    return resize(width + 2 * pad, height + 2 * pad, opaque, size)


def write_png(path, size, rows):
    """An 8-bit RGBA PNG, each row filtered by the difference to the one above it."""
    raw, previous = bytearray(), bytearray(size * 4)
    for line in rows:
        raw.append(2)
        raw += bytes((a - b) & 255 for a, b in zip(line, previous))
        previous = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + \
            struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6,
                                                                   0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: finish_site.py SITE_DIR")
    site = sys.argv[1]
    width, height, rows = read_png(os.path.join(site, "icon.png"))
    for size in ICON_SIZES:
        write_png(os.path.join(site, "icon-%d.png" % size), size, icon(width, height, rows, size))
    write_png(os.path.join(site, "icon-maskable.png"), MASKABLE_SIZE,
              icon(width, height, rows, MASKABLE_SIZE, MASKABLE_SMOOTH_UP_TO, maskable))

    # The cache is named after every cached file's name and bytes: a build that changes any of
    # them gives the service worker new bytes, which the browser takes as a new worker. Each file
    # goes with the start of its own hash, 64 bits: enough to tell one build's file from
    # another's, which is all the worker asks of it.
    digest = hashlib.sha256()
    files = {}
    for name in CACHED:
        with open(os.path.join(site, name), "rb") as f:
            content = f.read()
        digest.update(b"%s %d\n" % (name.encode(), len(content)))
        digest.update(content)
        files["./" if name == "index.html" else name] = hashlib.sha256(content).hexdigest()[:16]
    with open(os.path.join(HERE, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("'@BUILD@'", "'%s'" % digest.hexdigest()[:16])
    worker = worker.replace("{'@FILES@': ''}", repr(files))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
