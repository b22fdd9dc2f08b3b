#!/usr/bin/env python3
# Checks what the Wayland backends read from their compositors, on made-up answers: the content
# area in an output's picture, sway's tree, kwin's list, libwayland's protocol lines, the screen
# cast's pixels. Run in tests/e2e: python3 -m unittest backends.wayland_test; needs no display.
import os
import shutil
import tempfile
import unittest

from tests.e2e import screenshot
from tests.e2e.backends import kwin, mutter, sway, wayland_content

BLUE, GREY, BLACK, SPARK = (40, 80, 160), (60, 60, 62), (0, 0, 0), (255, 200, 90)


def output_picture(width, height, window=None, title_bar=0, spark=None):
    """A colour picture of an output: blue, with `window` (x, y, width, height: the content)
    black under a grey title bar of `title_bar` rows with rounded top corners, and a bright spot
    at `spark`."""
    rows = [[BLUE] * width for _ in range(height)]
    if window:
        x, y, w, h = window
        for row in range(y - title_bar, y + h):
            rows[row][x:x + w] = [GREY if row < y else BLACK] * w
        for row in range(min(title_bar, 8)):  # the corners: 8 rows, 8 pixels in at the top
            inset = 8 - row
            top = y - title_bar + row
            rows[top][x:x + inset] = rows[top][x + w - inset:x + w] = [BLUE] * inset
    if spark:
        sx, sy = spark
        for row in range(sy - 3, sy + 4):
            rows[row][sx - 3:sx + 4] = [SPARK] * 7
    pixels = bytes(channel for row in rows for pixel in row for channel in pixel)
    return screenshot.Picture(width, height, 3, pixels)


class ContentAreaTest(unittest.TestCase):
    def test_found_by_colour_or_rectangle(self):
        # (window, title bar, compositor's rectangle or None): the content area and title bar
        # found, wherever the window stands and whether or not the compositor names it.
        cases = [
            ((100, 60, 320, 200), 24, None),
            ((0, 30, 400, 250), 30, None),
            ((150, 90, 200, 150), 20, (150, 70, 200, 170)),
            ((150, 90, 200, 150), 0, (150, 90, 200, 150)),
        ]
        for window, bar, rect in cases:
            with self.subTest(window=window, bar=bar, rect=rect):
                x, y, w, h = window
                picture = output_picture(480, 360, window, bar, (x + w // 2, y + h - 20))
                got = wayland_content.content_area(picture, rect)
                self.assertEqual(got, wayland_content.Content(x, y, w, h, bar))

    def test_no_window_on_the_background(self):
        for picture in (output_picture(480, 360), output_picture(480, 360, (10, 40, 60, 80), 8)):
            with self.subTest(picture=picture):
                self.assertIsNone(wayland_content.content_area(picture))


class SwayTreeTest(unittest.TestCase):
    TREE = {"id": 1, "nodes": [{"id": 2, "nodes": [], "floating_nodes": [
        {"id": 7, "pid": 4242, "name": "Orvanel", "app_id": "org.orvanel.Orvanel",
         "fullscreen_mode": 1, "rect": {"x": 560, "y": 240, "width": 804, "height": 604},
         "window_rect": {"x": 2, "y": 2, "width": 800, "height": 600}},
        {"id": 8, "pid": 99, "name": "other", "app_id": None,
         "rect": {"x": 0, "y": 0, "width": 10, "height": 10},
         "window_rect": {"x": 0, "y": 0, "width": 10, "height": 10}}]}]}

    def test_the_programs_window_and_its_content_area(self):
        self.assertEqual(sway.window_of(self.TREE, 4242),
                         sway.Window(7, 800, 600, 562, 242, True, "org.orvanel.Orvanel",
                                     "Orvanel"))
        other = sway.window_of(self.TREE, 99)
        self.assertEqual((other.app_id, other.fullscreen), (None, False))
        self.assertIsNone(sway.window_of(self.TREE, 1))


class KWinListTest(unittest.TestCase):
    def test_line_read_back(self):
        cases = [
            ("{4b1} 800 630 560 225 0 org.orvanel.Orvanel orvanel Orvanel",
             kwin.Window("{4b1}", 800, 630, 560, 225, False, "org.orvanel.Orvanel", "orvanel",
                         "Orvanel")),
            ("{4b2} 1920 1080 0 0 1 - - A title with spaces",
             kwin.Window("{4b2}", 1920, 1080, 0, 0, True, None, None, "A title with spaces")),
        ]
        for line, window in cases:
            with self.subTest(line=line):
                self.assertEqual(kwin.parse_window(line), window)


class MutterStderrTest(unittest.TestCase):
    def test_protocol_lines_set_apart(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        backend = mutter.BACKEND(work, "/nonexistent")
        with open(backend.program.err, "w") as f:
            f.write('[1234567.890]  -> xdg_toplevel#21.set_title("Orvanel")\n'
                    "[ 123.456] wl_display#1.delete_id(3)\n"
                    "orvanel: lost the connection to the Wayland compositor: Broken pipe\n"
                    '[1234568.001]  -> xdg_toplevel@21.set_app_id("org.orvanel.Orvanel")\n')
        self.assertEqual(backend.program_stderr(),
                         "orvanel: lost the connection to the Wayland compositor: Broken pipe\n")
        self.assertEqual(backend.window_identity(), ("Orvanel", "org.orvanel.Orvanel"))


class ScreenCastPixelsTest(unittest.TestCase):
    def test_blue_first_frame_written_red_first(self):
        try:
            from tests.e2e.backends import mutter_cast
        except ImportError:
            self.skipTest("python3-gi is not installed")
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        path = os.path.join(work, "frame.ppm")
        mutter_cast.write_ppm(path, bytes([1, 2, 3, 255, 10, 20, 30, 0]), 2, 1)
        picture = screenshot.read_pnm(path)
        self.assertEqual((picture.pixel(0, 0), picture.pixel(1, 0)), ((3, 2, 1), (30, 20, 10)))


if __name__ == "__main__":
    unittest.main()
