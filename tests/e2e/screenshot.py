# Screenshots as every end-to-end test reads them: the one reader of binary 8-bit PNM files (grey
# P5 and colour P6), the fountain's measurement with its named fields, and what the tests derive
# from it (offsets, angle, same place), and the rule for when a picture has settled. The desktop,
# Wayland, wine and browser tests all use it, in-process (pictures.py has the waits built on it).
import math
import zlib

THRESHOLD = 26  # of 255: a tenth; the background is cleared to pure black
SPRITE_HALF = 15  # a sprite is 30 framebuffer pixels wide at any size or pixel density
FIELDS = ("width", "height", "count", "cx", "cy", "left", "top", "right", "bottom", "digest")


class PictureError(Exception):
    """A file that is not a whole binary 8-bit PNM."""


class Picture:
    """A decoded PNM: width, height, channels (1 for P5, 3 for P6) and the pixel bytes, row by
    row, each pixel's channels together."""

    def __init__(self, width, height, channels, pixels):
        self.width, self.height, self.channels, self.pixels = width, height, channels, pixels

    def pixel(self, x, y):
        """The pixel's channels as a tuple (one value for grey)."""
        at = self.channels * (y * self.width + x)
        return tuple(self.pixels[at:at + self.channels])


def parse_pnm(data, name="picture"):
    """Decodes a binary P5 or P6 with a maxval of 255; header comments are skipped."""
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maxval, each ended by whitespace
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            end = data.find(b"\n", at)
            if end < 0:
                raise PictureError("%s: the header ends inside a comment" % name)
            at = end
            continue
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == at or end == len(data):
            raise PictureError("%s: the header is cut short" % name)
        fields.append(data[at:end])
        at = end
    channels = {b"P5": 1, b"P6": 3}.get(fields[0])
    if channels is None or fields[3] != b"255" or not (fields[1] + fields[2]).isdigit():
        raise PictureError("%s is not a binary 8-bit PGM or PPM" % name)
    width, height = int(fields[1]), int(fields[2])
    size = width * height * channels
    pixels = data[at + 1:at + 1 + size]  # one whitespace byte ends the header
    if len(pixels) != size:
        raise PictureError("%s is cut short: %d of %d pixel bytes" % (name, len(pixels), size))
    return Picture(width, height, channels, pixels)


def read_pnm(path):
    with open(path, "rb") as f:
        return parse_pnm(f.read(), path)


class Measurement:
    """The bright part of a grey picture: pixels at THRESHOLD or more. count is their number,
    (cx, cy) their centre, left..right x top..bottom their box; with none, count is 0 and the
    six are -1. digest (CRC-32 of every pixel, in hex) tells two pictures apart: the particles
    move in every frame, so a picture with another digest is a frame drawn since."""

    def __init__(self, width, height, count, cx, cy, left, top, right, bottom, digest):
        self.width, self.height, self.count = width, height, count
        self.cx, self.cy = cx, cy
        self.left, self.top, self.right, self.bottom = left, top, right, bottom
        self.digest = digest

    @classmethod
    def of(cls, picture):
        if picture.channels != 1:
            raise PictureError("a measurement is taken of a grey picture, not of colour")
        width, height, data = picture.width, picture.height, picture.pixels
        digest = "%08x" % zlib.crc32(data)
        # One byte per pixel, 1 where bright: counting then runs in C, not in a Python loop.
        bright = data.translate(bytes(1 if v >= THRESHOLD else 0 for v in range(256)))
        rows = [bright[y * width:(y + 1) * width].count(1) for y in range(height)]
        cols = [bright[x::width].count(1) for x in range(width)]
        count = sum(rows)
        if count == 0:
            return cls(width, height, 0, -1, -1, -1, -1, -1, -1, digest)
        # Rounded to a tenth as printed, so a measurement read back from its text is the same.
        cx = round(sum(x * c for x, c in enumerate(cols)) / count, 1)
        cy = round(sum(y * c for y, c in enumerate(rows)) / count, 1)
        left = next(x for x, c in enumerate(cols) if c)
        right = max(x for x, c in enumerate(cols) if c)
        top = next(y for y, c in enumerate(rows) if c)
        bottom = max(y for y, c in enumerate(rows) if c)
        return cls(width, height, count, cx, cy, left, top, right, bottom, digest)

    @classmethod
    def of_file(cls, path):
        return cls.of(read_pnm(path))

    @classmethod
    def parse(cls, text):
        """The measurement back from its text ("width=800 height=600 ...")."""
        values = dict(item.split("=", 1) for item in text.split())
        missing = [name for name in FIELDS if name not in values]
        if missing:
            raise ValueError("a measurement without %s: %s" % (" ".join(missing), text))
        numbers = [float(values[n]) if n in ("cx", "cy") else int(values[n])
                   for n in FIELDS[:-1]]
        return cls(*numbers, values["digest"])

    def __eq__(self, other):
        return isinstance(other, Measurement) and str(self) == str(other)

    def __str__(self):
        return ("width=%d height=%d count=%d cx=%.1f cy=%.1f left=%d top=%d right=%d bottom=%d "
                "digest=%s" % (self.width, self.height, self.count, self.cx, self.cy, self.left,
                               self.top, self.right, self.bottom, self.digest))

    def offsets(self):
        """Where the fountain stands relative to the picture's centre, in units of the picture's
        height, (x to the right, y downwards): x from the centre of the bright part, y from its
        base (the bottom edge less half a sprite, the emitter's own point). With the vertical
        field of view fixed both stay the same whatever the picture's shape, size or pixel
        density, as long as nothing is stretched. The base, not the centre, because the
        fountain's height follows the frame rate, which changes with the picture's size (much so
        in the browser's software WebGL); the emitter does not move, and the sprite's half is in
        pixels because the sprite is a fixed 30 pixels."""
        h = self.height
        return ((self.cx - (self.width - 1) / 2) / h,
                (self.bottom - SPRITE_HALF - (h - 1) / 2) / h)

    def angle(self):
        """Where the fountain's centre lies around the picture's centre, in degrees: 0 straight
        below it, 90 to its right, 180 above, -90 to its left."""
        return math.degrees(math.atan2(self.cx - (self.width - 1) / 2,
                                       self.cy - (self.height - 1) / 2))

    def same_place(self, other, pixels):
        """Both show bright pixels, with centres within `pixels` of each other on both axes."""
        return (self.count > 0 and other.count > 0 and abs(self.cx - other.cx) <= pixels
                and abs(self.cy - other.cy) <= pixels)

    def describe(self):
        """A line for a person: size, bright pixels, centre and box."""
        return "%dx%d, %d bright, centre (%.1f, %.1f), box %d..%d x %d..%d" % (
            self.width, self.height, self.count, self.cx, self.cy, self.left, self.right,
            self.top, self.bottom)


class Settle:
    """When a picture shows what orvanel does once it has acted on everything before the first
    shot, fed one shot after another (the caller shoots, waits for the deadline and judges its
    own condition, `meets`). A picture on screen may be older than the last action: a frame can
    take 200 ms and more, and what is shown stays until the next frame. The particles move in
    every frame, so a shot with another digest than the one before is a new frame; one with the
    same proves nothing. The first new frame may have read its events before the action; the
    second began after the first was shown, so after the first shot. From the second new frame
    on, the picture has settled once two new frames in a row put the fountain's centre within 3
    pixels of each other (the particles move, the fountain as a whole must not) and the second
    meets the condition."""

    PIXELS = 3

    def __init__(self):
        self.new_frames = 0  # shots with a new digest since the first
        self.last = None  # the latest shot
        self.previous = None  # the latest new frame from the second on

    def step(self, shot, meets):
        """Feeds one shot; True once the picture has settled on it."""
        if self.last is not None and shot.digest == self.last.digest:
            return False
        first, self.last = self.last is None, shot
        if first:
            return False
        self.new_frames += 1
        previous, self.previous = self.previous, shot if self.new_frames >= 2 else None
        return previous is not None and previous.same_place(shot, self.PIXELS) and meets
