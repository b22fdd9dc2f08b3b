# The kwin backend: the program on KDE's compositor, kwin_wayland inside a D-Bus session of its
# own, its output a window on a private Xvfb; the window list and the close come from kwin's
# scripting interface, keys from the virtual keyboard through kwin's fake input.
import collections
import itertools
import os
import re

from tests.e2e import contract
from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import screenshot
from tests.e2e.backends import wayland, wayland_content, xserver

SOCKET = "orvanel-kde"

# kwin's view of the window, found by its title: its internal id, its rectangle (title bar
# included, in the output's pixels), whether it is full screen, its desktop file and class
# (None when not set) and its title.
Window = collections.namedtuple("Window", "id width height x y fullscreen desktop_file "
                                          "resource_class caption")

# Prints one line of the window, in Window's order, for each window titled Orvanel.
LIST_SCRIPT = """for (const w of workspace.windowList()) {
    if (w.caption != 'Orvanel') continue;
    const g = w.clientGeometry;
    print('KWIN_MARK ' + w.internalId + ' '
          + [g.width, g.height, g.x, g.y].map(Math.round).join(' ')
          + ' ' + (w.fullScreen ? 1 : 0) + ' ' + (w.desktopFileName || '-') + ' '
          + (w.resourceClass || '-') + ' ' + w.caption);
}"""
CLOSE_SCRIPT = ("for (const w of workspace.windowList()) "
                "if (w.caption == 'Orvanel') w.closeWindow();")


def parse_window(line):
    words = line.split(" ", 8)
    unset = lambda word: None if word == "-" else word  # noqa: E731
    return Window(words[0], *map(int, words[1:5]), words[5] == "1", unset(words[6]),
                  unset(words[7]), words[8])


class KWin(wayland.Wayland, xserver.XServer, contract.Backend):
    """kwin answers through its scripting interface: a script run over D-Bus prints the window
    list into kwin's log, and closes the window. Without a GPU kwin composites with QPainter, on
    which neither its screenshot interface nor its screen casts work, and its virtual backend
    keeps the pixels to itself; so kwin runs on its X11 backend instead, its output a window on a
    private Xvfb, where import reads the pixels. The program still sees only kwin's Wayland
    socket (no DISPLAY). Debian packages beyond the sway tests: kwin-wayland dbus-daemon
    dbus-bin."""

    NAME = "kwin"
    SCREEN = (1920, 1080)
    NEEDS_BUS = True


    def __init__(self, work, target):
        super().__init__(work, target)
        self.scripts = itertools.count(1)

    def check(self):
        self.wl_need()
        self.x_need_tools()
        harness.need_tools("dbus-run-session", "dbus-send", "kwin_wayland")

    def start(self):
        """kwin with its output on the private Xvfb, in a window as large as the screen at its
        top left corner, so the screen's picture is kwin's. Fake input is offered only without
        permission checks."""
        self.start_display()
        runtime = self.wl_runtime()
        self.compositor = harness.Process(
            ["kwin_wayland", "--x11-display", self.display, "--no-lockscreen", "--socket",
             SOCKET, "--width", str(self.SCREEN[0]), "--height", str(self.SCREEN[1])],
            self.path("kwin.log"),
            env=harness.environment({"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"}))
        harness.poll(30, "kwin's Wayland socket and D-Bus name", lambda: self._running(runtime))
        os.environ["WAYLAND_DISPLAY"] = SOCKET
        os.environ.pop("DISPLAY", None)  # the program can only use kwin's Wayland socket
        self.wl_start_keyboard()

    def _running(self, runtime):
        if not self.compositor.alive():
            harness.fail("kwin ended: %s" % harness.tail(self.compositor.log))
        return (wayland.is_socket(os.path.join(runtime, SOCKET))
                and wayland.bus_name_owned("org.kde.KWin"))

    def stop(self):
        self.wl_stop_compositor()
        self.stop_x()

    # --- kwin's scripting
    def _script(self, javascript):
        """Runs the script in kwin and returns what its print() calls wrote, each line without
        kwin's "js: " prefix; KWIN_MARK in the text is replaced by a mark of this call. kwin
        loads a script once per name: each call gets its own."""
        mark = "orvanel-query-%d" % next(self.scripts)
        path = self.path(mark + ".js")
        with open(path, "w") as f:
            f.write('%s\nprint("%s end");\n' % (javascript.replace("KWIN_MARK", mark), mark))
        reply = harness.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin",
                             "/Scripting", "org.kde.kwin.Scripting.loadScript",
                             "string:" + path, "string:" + mark])
        found = re.search(r"^\s*int32 (-?\d+)$", reply, re.M)
        if found is None:
            harness.fail("kwin did not load the script %s" % path)
        harness.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin",
                     "/Scripting/Script" + found.group(1), "org.kde.kwin.Script.run"])
        prefix = "js: %s " % mark
        harness.poll(30, "kwin to run the script %s" % path,
                     lambda: (prefix + "end") in self._log_lines())
        return [line[len(prefix):] for line in self._log_lines()
                if line.startswith(prefix) and line != prefix + "end"]

    def _log_lines(self):
        with open(self.compositor.log, errors="replace") as f:
            return f.read().splitlines()

    def _window(self):
        """kwin's view of the program's window, or None while it has none."""
        lines = self._script(LIST_SCRIPT)
        return parse_window(lines[0]) if lines else None

    def _listed(self):
        found = self._window()
        if found is None:
            harness.fail("the program's window is not in kwin's list")
        return found

    def window_shown(self):
        return self._window() is not None

    def window_identity(self):
        found = self._listed()
        return found.caption, found.desktop_file

    def window_fullscreen(self):
        return self._listed().fullscreen

    def _content(self, name):
        """A picture of kwin's output as NAME-output.ppm; where the window's content is in it
        (wayland_content.Content): kwin's rectangle for the window holds its title bar."""
        found = self._listed()
        output = self.path(name + "-output.ppm")
        harness.run(["import", "-window", "root", "-depth", "8", output],
                    env=harness.environment({"DISPLAY": self.display}))
        content = wayland_content.content_area(screenshot.read_pnm(output),
                                               (found.x, found.y, found.width, found.height))
        if content is None:
            harness.fail("no content area in %s" % output)
        return content

    def window_geometry(self):
        found = self._content("geometry")
        return found.width, found.height, found.x, found.y

    def window_picture(self, path):
        """The window's content area, from a picture of kwin's output."""
        name = os.path.basename(path[:-len(".pgm")] if path.endswith(".pgm") else path)
        found = self._content(name)
        pictures.grey_picture(self.path(name + "-output.ppm"), path,
                             (found.x, found.y, found.width, found.height))

    def window_close(self):
        self._script(CLOSE_SCRIPT)

    def window_gone(self):
        return self._window() is None


BACKEND = KWin
