# A private X server for the backends whose windows are X11 windows (x11, wine, root: XSession,
# the whole session) and for those that need one of their own (kwin's output, sway's
# XWayland-like DISPLAY): Xvfb at 1920x1080 with openbox, and how a program must end when the
# server goes away.
import os
import re
import select
import time

from tests.e2e import harness
from tests.e2e import steps

TOOLS = ("Xvfb", "xdpyinfo", "xev", "xprop", "openbox", "wmctrl", "xdotool", "import")


class XServer:
    """The X server's half of a session: start_display(), start_wm(), stop_x(), kill_display()
    and the ending after it. Its users are contract.Backend subclasses (self.work, self.path)."""

    xvfb = None
    openbox = None
    display = None

    def x_need_tools(self):
        harness.need_tools(*TOOLS)

    def start_display(self):
        """A fresh X server at 1920x1080x24 on a display number it picks itself, DISPLAY naming
        it. -noreset: by default the server resets when its last client leaves, and a client
        connecting during the reset is refused (the readiness probe below is such a client)."""
        reader, writer = os.pipe()
        try:
            self.xvfb = harness.Process(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", "1920x1080x24",
                 "-nolisten", "tcp", "-noreset"], self.path("xvfb.log"), pass_fds=(writer,))
            os.close(writer)
            writer = None
            self.display = ":" + self._display_number(reader)
        finally:
            os.close(reader)
            if writer is not None:
                os.close(writer)
        os.environ["DISPLAY"] = self.display
        os.environ.pop("XAUTHORITY", None)  # a surrounding xvfb-run's cookie is for its own server
        os.environ.pop("WAYLAND_DISPLAY", None)  # GLFW would open the window there instead
        harness.poll(30, "the X server on %s to answer" % self.display,
                     lambda: harness.succeeds(["xdpyinfo"]))

    def _display_number(self, reader):
        deadline = time.monotonic() + 30
        text = b""
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([reader], [], [], max(0, left))
            if not ready:
                harness.fail("timed out after 30 s waiting for Xvfb to report its display "
                             "number: %s" % harness.tail(self.xvfb.log))
            chunk = os.read(reader, 64)
            if not chunk:
                harness.fail("Xvfb ended: %s" % harness.tail(self.xvfb.log))
            text += chunk
        return text.decode().strip()

    def _wm_running(self):
        if not self.xvfb.alive():
            harness.fail("the X server on %s has gone: %s" % (self.display,
                                                             harness.tail(self.xvfb.log)))
        if not self.openbox.alive():
            harness.fail("openbox ended: %s" % harness.tail(self.openbox.log))
        return harness.succeeds(["wmctrl", "-m"])

    def start_wm(self):
        self.openbox = harness.Process(["openbox", "--sm-disable"], self.path("openbox.log"))
        harness.poll(30, "openbox to manage the screen", self._wm_running)

    def stop_x(self):
        for process in (self.openbox, self.xvfb):
            if process:
                process.stop()

    def kill_display(self):
        """The X server goes, as when a session ends under its programs."""
        self.xvfb.kill()

    def x_lost_display_ending(self):
        """Xlib notices the broken connection and ends the process itself, with its own line
        naming the display; the program adds nothing on X11. A non-zero status (not a signal)
        and that one line (steps.ending)."""
        status, line = steps.ending(self, "the X server killed", 10)
        if status == 0:
            harness.fail("orvanel ended with status 0: a lost display reported as success")
        if self.display not in line:
            harness.fail("the line on stderr does not name the display %s" % self.display)


class XSession(XServer):
    """A whole X11 desktop session: the server, openbox on it, and how a program ends when the
    server goes. The backends whose program shows an X11 window (x11, root, wine) are built on
    it."""

    def start(self):
        self.start_display()
        self.start_wm()

    def stop(self):
        self.stop_x()

    def kill(self):
        self.kill_display()

    def lost_display_ending(self):
        self.x_lost_display_ending()


def desktop_entry_of(wm_class, folder):
    """The desktop entry in `folder` whose StartupWMClass is `wm_class`, as a desktop matches
    them; None for none (also for a window without a class)."""
    found = None
    if wm_class is None:
        return None
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".desktop"):
            continue
        with open(os.path.join(folder, name)) as f:
            if re.search(r"^StartupWMClass=%s$" % re.escape(wm_class), f.read(), re.M):
                found = name[:-len(".desktop")]
    return found
