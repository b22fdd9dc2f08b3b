#!/usr/bin/env python3
# Checks screenshot.py on small hand-made pictures: the PNM reader's header handling and refusals,
# the measurement of known bright pixels, its text read back, and the values derived from it.
# Registered in ctest as PictureModelTest; needs no display.
import os
import tempfile
import unittest
import zlib

from tests.e2e import screenshot
from tests.e2e.screenshot import Measurement, PictureError


def pgm(width, height, bright=(), value=255, header=None):
    """A P5 of width x height, black but for the (x, y) pixels in `bright`."""
    pixels = bytearray(width * height)
    for x, y in bright:
        pixels[y * width + x] = value
    return (header or b"P5\n%d %d\n255\n" % (width, height)) + bytes(pixels)


class ReaderTest(unittest.TestCase):
    def test_headers_that_decode(self):
        cases = [  # name, file, width, height, channels, first pixel
            ("grey", b"P5\n2 1\n255\n\x07\x09", 2, 1, 1, (7,)),
            ("colour", b"P6\n1 2\n255\n\x01\x02\x03\x04\x05\x06", 1, 2, 3, (1, 2, 3)),
            ("comment", b"P5\n# by hand\n2 1\n# twice\n255\n\x07\x09", 2, 1, 1, (7,)),
            ("spaces and tabs", b"P5 2\t1  255\n\x07\x09", 2, 1, 1, (7,)),
            ("whitespace as the first pixel", b"P5\n2 1\n255\n\x0a\x20", 2, 1, 1, (10,)),
        ]
        for name, data, width, height, channels, first in cases:
            with self.subTest(name):
                picture = screenshot.parse_pnm(data)
                self.assertEqual((picture.width, picture.height, picture.channels),
                                 (width, height, channels))
                self.assertEqual(picture.pixel(0, 0), first)
        self.assertEqual(screenshot.parse_pnm(cases[1][1]).pixel(0, 1), (4, 5, 6))

    def test_refusals(self):
        cases = [  # name, file
            ("pixels cut short", b"P5\n2 2\n255\n\x01\x02\x03"),
            ("colour cut short", b"P6\n1 1\n255\n\x01\x02"),
            ("header cut short", b"P5\n2 2"),
            ("comment to the end", b"P5\n# 2 2 255"),
            ("16-bit", b"P5\n1 1\n65535\n\x00\x01"),
            ("ASCII grey", b"P2\n1 1\n255\n7\n"),
            ("not a number", b"P5\nx 1\n255\n\x00"),
            ("empty", b""),
        ]
        for name, data in cases:
            with self.subTest(name), self.assertRaises(PictureError):
                screenshot.parse_pnm(data)

    def test_reads_a_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "one.pgm")
            with open(path, "wb") as f:
                f.write(pgm(3, 2, [(2, 1)]))
            self.assertEqual(screenshot.read_pnm(path).pixel(2, 1), (255,))


class MeasurementTest(unittest.TestCase):
    def test_empty_picture(self):
        data = pgm(4, 3)
        m = Measurement.of(screenshot.parse_pnm(data))
        self.assertEqual((m.width, m.height, m.count), (4, 3, 0))
        self.assertEqual((m.cx, m.cy, m.left, m.top, m.right, m.bottom), (-1,) * 6)
        self.assertEqual(m.digest, "%08x" % zlib.crc32(bytes(12)))
        self.assertFalse(m.same_place(m, 100))

    def test_bright_pixels(self):
        cases = [  # name, picture, count, cx, cy, left, top, right, bottom
            ("one pixel", pgm(5, 4, [(3, 2)]), 1, 3.0, 2.0, 3, 2, 3, 2),
            ("block", pgm(10, 8, [(x, y) for x in range(2, 5) for y in range(5, 7)]),
             6, 3.0, 5.5, 2, 5, 4, 6),
            ("two apart", pgm(10, 8, [(0, 0), (9, 7)]), 2, 4.5, 3.5, 0, 0, 9, 7),
            ("at the threshold", pgm(5, 4, [(1, 1)], value=screenshot.THRESHOLD),
             1, 1.0, 1.0, 1, 1, 1, 1),
            ("below the threshold", pgm(5, 4, [(1, 1)], value=screenshot.THRESHOLD - 1),
             0, -1, -1, -1, -1, -1, -1),
            ("centre to a tenth", pgm(3, 2, [(0, 0), (1, 0), (1, 1)]), 3, 0.7, 0.3, 0, 0, 1, 1),
        ]
        for name, data, *want in cases:
            with self.subTest(name):
                m = Measurement.of(screenshot.parse_pnm(data))
                self.assertEqual([m.count, m.cx, m.cy, m.left, m.top, m.right, m.bottom], want)

    def test_digest_tells_pictures_apart(self):
        a = Measurement.of(screenshot.parse_pnm(pgm(5, 4, [(1, 1)])))
        b = Measurement.of(screenshot.parse_pnm(pgm(5, 4, [(1, 1)], value=200)))
        self.assertNotEqual(a.digest, b.digest)
        self.assertEqual(a.digest, Measurement.of(screenshot.parse_pnm(pgm(5, 4, [(1, 1)]))).digest)

    def test_colour_is_refused(self):
        with self.assertRaises(PictureError):
            Measurement.of(screenshot.parse_pnm(b"P6\n1 1\n255\n\x01\x02\x03"))

    def test_text_reads_back(self):
        m = Measurement.of(screenshot.parse_pnm(pgm(7, 3, [(1, 0), (2, 0), (2, 2)])))
        text = str(m)
        self.assertTrue(text.startswith("width=7 height=3 count=3 cx=1.7 cy=0.7 left=1 top=0 "
                                        "right=2 bottom=2 digest="), text)
        self.assertEqual(Measurement.parse(text), m)
        self.assertEqual(Measurement.parse(" ".join(reversed(text.split()))), m)
        with self.assertRaises(ValueError):
            Measurement.parse(text.replace("bottom=", "floor="))


class DerivedTest(unittest.TestCase):
    @staticmethod
    def at(cx, cy, width=801, height=601, bottom=None, count=100):
        return Measurement(width, height, count, cx, cy, 0, 0, 0,
                           cy if bottom is None else bottom, "0")

    def test_angle(self):
        cases = [((400, 500), 0.0), ((500, 300), 90.0), ((400, 100), 180.0), ((300, 300), -90.0),
                 ((500, 400), 45.0)]
        for (cx, cy), want in cases:
            with self.subTest(cx=cx, cy=cy):
                self.assertAlmostEqual(self.at(cx, cy).angle(), want, places=6)

    def test_offsets_from_the_centre_and_the_base(self):
        # The base is the bottom edge less half a sprite: 15 pixels.
        m = self.at(400 + 60.1, 0, bottom=300 + 15 + 30.05)
        x, y = m.offsets()
        self.assertAlmostEqual(x, 0.1, places=9)
        self.assertAlmostEqual(y, 0.05, places=9)
        # The centre's height does not count: the fountain's height follows the frame rate.
        self.assertEqual(self.at(400, 10, bottom=320).offsets(),
                         self.at(400, 200, bottom=320).offsets())
        # The same place in proportion, in a picture twice the size, gives the same offsets
        # but for the sprite's fixed half, which is in pixels.
        big = Measurement(1601, 1201, 1, 800 + 120.1, 0, 0, 0, 0, 600 + 15 + 60.05, "0")
        for a, b in zip(m.offsets(), big.offsets()):
            self.assertAlmostEqual(a, b, places=9)

    def test_same_place(self):
        a = self.at(100, 100)
        cases = [((103, 97), 3, True), ((103.1, 100), 3, False), ((100, 96.9), 3, False),
                 ((96, 104), 4, True)]
        for (cx, cy), pixels, want in cases:
            with self.subTest(cx=cx, cy=cy, pixels=pixels):
                self.assertEqual(a.same_place(self.at(cx, cy), pixels), want)
                self.assertEqual(self.at(cx, cy).same_place(a, pixels), want)
        self.assertFalse(a.same_place(self.at(100, 100, count=0), 3))


class SettleTest(unittest.TestCase):
    # Shots as (digest, cx, meets); the fountain's cy stays at 100.
    CASES = [  # name, shots, index of the shot it settles on (None: not yet)
        ("the third new frame in place of the second", [("a", 10, 1), ("b", 10, 1), ("c", 10, 1),
                                                         ("d", 11, 1)], 3),
        ("two new frames are not enough", [("a", 10, 1), ("b", 10, 1), ("c", 10, 1)], None),
        ("a repeated picture proves nothing", [("a", 10, 1), ("a", 10, 1), ("b", 10, 1),
                                               ("b", 10, 1), ("c", 10, 1), ("c", 10, 1),
                                               ("d", 10, 1)], 6),
        ("a move starts again", [("a", 10, 1), ("b", 10, 1), ("c", 10, 1), ("d", 14, 1),
                                 ("e", 17, 1)], 4),
        ("moving on", [("a", 10, 1), ("b", 10, 1), ("c", 10, 1), ("d", 14, 1), ("e", 18, 1)],
         None),
        ("the condition unmet", [("a", 10, 1), ("b", 10, 1), ("c", 10, 1), ("d", 10, 0),
                                 ("e", 10, 1)], 4),
        ("a dark picture", [("a", 10, 1), ("b", 10, 1), ("c", -1, 1), ("d", -1, 1)], None),
    ]

    @staticmethod
    def shot(digest, cx):
        count = 0 if cx < 0 else 50
        return Measurement(800, 600, count, cx, 100 if count else -1, 0, 0, 0, 0, digest)

    def test_cases(self):
        for name, shots, want in self.CASES:
            with self.subTest(name):
                settle, got = screenshot.Settle(), None
                for i, (digest, cx, meets) in enumerate(shots):
                    if settle.step(self.shot(digest, cx), bool(meets)):
                        got = i
                        break
                self.assertEqual(got, want)


if __name__ == "__main__":
    unittest.main()
