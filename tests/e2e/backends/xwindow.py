# The window half of the contract for the backends whose program shows an X11 window (x11, wine,
# root): the window is found, typed into, shot, resized and closed through xdotool, xprop, xev,
# wmctrl and ImageMagick's import. It is found by its class, which says whose window it is
# whatever its title, and its title is then checked, so a wrong title fails at once, naming
# it. Each backend adds the session, the program and the window's identity.
import re
import subprocess
import time

from tests.e2e import harness
from tests.e2e import keyboard
from tests.e2e import pictures


class XWindow:
    """The steps on the program's X11 window, `self.win` once shown. X_CLASS is the class part
    of its WM_CLASS (the program sets it; wine names it after the executable), TITLE the title
    it must have."""

    X_CLASS = "Orvanel"
    TITLE = "Orvanel"
    win = None

    def _x_search(self, *how):
        """The windows xdotool finds so (its patterns are regular expressions, ignoring case)."""
        return harness.run(["xdotool", "search"] + list(how), check=False).split()

    def window_shown(self):
        """True once a window of the program's class shows; fails at once when its title is
        not TITLE."""
        found = self._x_search("--onlyvisible", "--class", "^%s$" % re.escape(self.X_CLASS))
        self.win = found[0] if found else None
        if self.win is None:
            return False
        title = self._x_title_of(self.win)
        if title is None:
            return False  # gone again since the search: not shown after all
        if title != self.TITLE:
            harness.fail('the window of class "%s" is titled "%s", not "%s"'
                         % (self.X_CLASS, title, self.TITLE))
        return True

    def window_gone(self):
        """True once no window of the program's class is left, nor any with its title."""
        return not (self._x_search("--class", "^%s$" % re.escape(self.X_CLASS))
                    or self._x_search("--name", "^%s$" % re.escape(self.TITLE)))

    def window_focus(self):
        harness.run(["xdotool", "windowfocus", "--sync", self.win])

    def x_title(self):
        title = self._x_title_of(self.win)
        if title is None:
            harness.fail("the window %s has gone" % self.win)
        return title

    @staticmethod
    def _x_title_of(win):
        """The window's title, or None when there is no such window (any more)."""
        named = subprocess.run(["xdotool", "getwindowname", win], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        if named.returncode != 0:
            return None
        return named.stdout.decode(errors="replace").rstrip("\n")

    def window_geometry(self):
        """(width, height, x, y) of the window as xdotool sees it."""
        text = harness.run(["xdotool", "getwindowgeometry", "--shell", self.win])
        values = dict(line.split("=", 1) for line in text.split())
        return tuple(int(values[k]) for k in ("WIDTH", "HEIGHT", "X", "Y"))

    def window_fullscreen(self):
        """Whether the window manager holds the window full screen (_NET_WM_STATE)."""
        state = harness.run(["xprop", "-id", self.win, "_NET_WM_STATE"], check=False)
        return "_NET_WM_STATE_FULLSCREEN" in state

    def window_picture(self, path):
        harness.run(["import", "-window", self.win, "-colorspace", "Gray", "-depth", "8", path])

    def window_resize(self, width, height):
        harness.run(["xdotool", "windowsize", self.win, str(width), str(height)])

    def window_close(self):
        harness.run(["wmctrl", "-i", "-c", self.win])

    def type(self, *keys):
        harness.run(["xdotool", "key"] + [keyboard.KEYS[k].xkb if k in keyboard.KEYS else k
                                          for k in keys])

    def key_hold(self, key, presses):
        """Holds KEY down until the window has received PRESSES presses of it (the press, then
        the X server's repeats after its delay), lets go, and returns how many it received in
        all. xev counts them on the window: a busy server sends its repeats late, so the count,
        not a time, decides how long the key is held, and a busy harness lets go late, so the
        count goes on until a Shift tapped after the release has arrived behind the last
        repeat."""
        log = self.path("xev-%s.log" % key)
        xev = harness.Process(["xev", "-id", self.win, "-event", "keyboard"], log)
        try:
            # xev listens once it has selected the window's events: a Shift reaching it shows
            # that (Shift alone is no command of orvanel's).
            harness.poll(30, "xev to listen on the window", lambda: self._tap_heard(log, 1))
            harness.run(["xdotool", "keydown", key])
            harness.poll(30, "%d presses of %s to reach the window" % (presses, key),
                         lambda: x_presses(log, key) >= presses)
            harness.run(["xdotool", "keyup", key])
            harness.poll(30, "the key's release to reach the window",
                         lambda: self._tap_heard(log, 2))
            return x_presses(log, key)
        finally:
            xev.stop()

    def _tap_heard(self, log, count):
        """Taps Shift unless xev's log already has `count` presses of it."""
        if x_presses(log, "Shift_L") >= count:
            return True
        harness.run(["xdotool", "key", "Shift_L"])
        time.sleep(0.2)  # the next look at the log; xev writes each event as it comes
        return x_presses(log, "Shift_L") >= count

    def mouse_play(self):
        """Moves, clicks, a drag and the wheel over the window."""
        win = self.win
        for command in (["mousemove", "--window", win, "100", "100",
                         "mousemove", "--window", win, "700", "500"],
                        ["click", "1", "click", "3", "click", "2"],
                        ["mousedown", "1", "mousemove", "--window", win, "200", "400",
                         "mouseup", "1"],
                        ["click", "4", "click", "5"]):
            harness.run(["xdotool"] + command)

    def x_wm_class(self):
        """The class of the window's WM_CLASS ("instance", "class"), or None."""
        text = harness.run(["xprop", "-id", self.win, "WM_CLASS"], check=False)
        found = re.search(r'^WM_CLASS\(STRING\) = "[^"]*", "(.*)"$', text, re.M)
        return found.group(1) if found else None

    def x_check_icon(self, png):
        """The window's icon is that picture, pixel for pixel: read back from the window
        (_NET_WM_ICON: width, height, then each pixel's alpha, red, green, blue from the high
        byte down, the top row first), and decoded from the file by ImageMagick."""
        text = harness.run(["xprop", "-id", self.win, "-notype", "32c", "_NET_WM_ICON"],
                           check=False)
        if "=" not in text:
            harness.fail("the window has no _NET_WM_ICON")
        values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
        rgba = subprocess.run([pictures.magick(), png, "-depth", "8", "rgba:-"],
                              stdout=subprocess.PIPE, check=True).stdout
        width, height = values[:2]
        if len(values) - 2 < width * height or len(rgba) != 4 * width * height:
            harness.fail("the window's icon is %dx%d, %s has %d pixels"
                         % (width, height, png, len(rgba) // 4))
        for i in range(width * height):
            argb = values[2 + i]
            got = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255)
            want = tuple(rgba[4 * i:4 * i + 4])
            if got != want:
                harness.fail("the window's icon is not %s: pixel (%d, %d) is RGBA %s in the "
                             "window's icon, %s in the picture"
                             % (png, i % width, i // width, got, want))
        harness.note("window icon: %dx%d, identical to %s" % (width, height, png))


def x_presses(log, key):
    """The KeyPress events of KEY in xev's log."""
    with open(log, errors="replace") as f:
        events = f.read().split("\n\n")
    return sum(1 for e in events if e.lstrip().startswith("KeyPress event")
               and re.search(r"keysym 0x[0-9a-f]*, %s\)" % re.escape(key), e))
