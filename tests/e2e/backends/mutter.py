# The mutter backend: the program on GNOME's compositor, mutter's headless Wayland session (a
# virtual monitor, no X server, no GPU) inside a D-Bus session of its own; keys and pictures
# through mutter's remote-desktop and screen-cast interfaces (mutter_cast.py).
import importlib.util
import os
import re

from tests.e2e import contract
from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import screenshot
from tests.e2e import steps
from tests.e2e.backends import wayland, wayland_content

# What libwayland writes for WAYLAND_DEBUG: one line per message, "[TIME] ..." at its start.
PROTOCOL_LINE = re.compile(r"^\[ *[0-9]+\.[0-9]+\] ")

# mutter sends frames while a closed window fades (a fraction of a second); this long without
# one, the screen stands still.
STILL_SECONDS = 2


class Mutter(wayland.Wayland, contract.Backend):
    """mutter draws no title bar for Wayland clients: GLFW draws one through libdecor above
    the content area. mutter has no window list (GNOME Shell adds one), so the window's title
    and app id are read from the program's own requests (WAYLAND_DEBUG=client, which libwayland
    writes on standard error, where those lines are set apart) and the window is found in the
    picture (wayland_content.py). The screen cast needs PipeWire. Debian packages beyond the sway
    tests: mutter dbus-daemon dbus-bin pipewire-bin wireplumber gstreamer1.0-pipewire
    gstreamer1.0-tools gstreamer1.0-plugins-base python3-gi."""

    NAME = "mutter"
    SCREEN = (1920, 1080)
    NEEDS_BUS = True

    pipewire = wireplumber = None
    cast = None
    win = None

    def check(self):
        self.wl_need()
        harness.need_tools("dbus-run-session", "dbus-send", "mutter", "pipewire", "wireplumber",
                           "gst-launch-1.0")
        if importlib.util.find_spec("gi") is None:  # mutter_cast.py speaks D-Bus through it
            harness.fail("python3-gi is not installed (scripts/setup.sh installs it)")

    def start(self):
        runtime = self.wl_runtime()
        self.pipewire = harness.Process(["pipewire"], self.path("pipewire.log"))
        harness.poll(10, "PipeWire to open its socket",
                     lambda: wayland.is_socket(os.path.join(runtime, "pipewire-0")))
        self.wireplumber = harness.Process(["wireplumber"], self.path("wireplumber.log"))
        self.compositor = harness.Process(["mutter", "--headless", "--wayland", "--no-x11",
                                       "--virtual-monitor", "%dx%d" % self.SCREEN],
                                      self.path("mutter.log"))
        harness.poll(20, "mutter's Wayland socket and remote-desktop interface",
                     lambda: self._running(runtime))
        os.environ["WAYLAND_DISPLAY"] = "wayland-0"
        # Before the program starts: the remote-desktop session brings the seat its keyboard.
        # Imported here: python3-gi is only needed, and only installed, where Wayland runs.
        from tests.e2e.backends import mutter_cast
        try:
            self.cast = mutter_cast.ScreenCast()
        except harness.Failure as e:
            harness.fail("no screen cast from mutter: %s" % e)

    def _running(self, runtime):
        if not self.compositor.alive():
            harness.fail("mutter ended: %s" % harness.tail(self.compositor.log))
        return (wayland.is_socket(os.path.join(runtime, "wayland-0"))
                and wayland.bus_name_owned("org.gnome.Mutter.RemoteDesktop"))

    def stop(self):
        if self.cast:
            self.cast.stop()
            self.cast = None
        self.wl_stop_compositor()
        for process in (self.wireplumber, self.pipewire):
            if process:
                process.stop()
        self.wireplumber = self.pipewire = None

    def program_start(self, env=None):
        self.win = None  # see window_shown
        super().program_start(dict({"WAYLAND_DEBUG": "client"}, **(env or {})))

    def program_stderr(self):
        return "".join(line for line in self.program.stderr().splitlines(keepends=True)
                       if not PROTOCOL_LINE.match(line))

    def _request(self, name):
        """The argument of the program's last xdg_toplevel request NAME, or None."""
        found = re.findall(r'xdg_toplevel[#@][0-9]*\.%s\("([^"]*)"\)' % name,
                           self.program.stderr())
        return found[-1] if found else None

    # --- the window, found in the monitor's picture
    def _locate(self, name, latest=False):
        """A picture of the monitor as NAME.ppm in the work folder, a new frame or with `latest`
        the last that came; where the window's content is in it (wayland_content.Content), or
        None while there is no window."""
        path = self.path(name + ".ppm")
        if self.cast is None:
            harness.fail("mutter's screen cast has ended")
        if latest:
            self.cast.latest(path)
        else:
            self.cast.shot(path)
        return wayland_content.content_area(screenshot.read_pnm(path))

    def window_shown(self):
        """mutter grows a new window from half its size as it fades in, so a window is shown
        once two pictures in a row find it in the same place at the same size."""
        before, self.win = self.win, self._locate("window")
        return self.win is not None and self.win == before

    def window_identity(self):
        return self._request("set_title"), self._request("set_app_id")

    def window_checks(self):
        """libdecor drew a title bar above the content."""
        found = self._located("title-bar")
        harness.note("a title bar of %d pixels above the content" % found.title_bar)
        if not 16 <= found.title_bar <= 64:
            harness.fail("no title bar above the content (%d pixels): libdecor drew no "
                         "decorations" % found.title_bar)

    def _located(self, name):
        found = self._locate(name)
        if found is None:
            harness.fail("no window in the picture %s" % self.path(name + ".ppm"))
        return found

    def window_geometry(self):
        found = self._located("geometry")
        return found.width, found.height, found.x, found.y

    def window_fullscreen(self):
        """Without a window list, full screen is the content filling the monitor."""
        return steps.has_geometry(self, *self.SCREEN, 0, 0)

    def window_picture(self, path):
        name = os.path.basename(path[:-len(".pgm")] if path.endswith(".pgm") else path)
        found = self._located(name + "-monitor")
        pictures.grey_picture(self.path(name + "-monitor.ppm"), path,
                             (found.x, found.y, found.width, found.height))

    def window_close(self):
        """Alt+F4, mutter's close binding."""
        self.type("alt+F4")

    def window_gone(self):
        """A Wayland window cannot outlive its client: the compositor destroys a client's
        surfaces when its connection closes. What stays a moment is its picture, which mutter
        shrinks and fades away, and the next program's window must not be taken for it. So the
        window is gone once the program has ended and the last frame mutter sent shows no
        window: the screen cast sends a frame only when the screen changes, and none once the
        last of the closed window has gone. Under load the stream may drop that last frame, and
        then none comes at all: once none has come for STILL_SECONDS, a consumer connected anew
        is given the monitor as it stands."""
        if self.program.running():
            return False
        if self._locate("gone", latest=True) is None:
            return True
        if self.cast.idle() < STILL_SECONDS:
            return False
        harness.note("no frame from mutter for %d s after the close: connecting anew"
                     % STILL_SECONDS)
        self.cast.anew(self.path("gone-anew.ppm"))
        return wayland_content.content_area(
            screenshot.read_pnm(self.path("gone-anew.ppm"))) is None

    def type(self, *keys):
        if self.cast is None:
            harness.fail("mutter's screen cast has ended: it cannot type %s" % " ".join(keys))
        self.cast.type(keys)


BACKEND = Mutter
