# The sway backend: the program natively on Wayland, in a private sway on its headless backend
# (pixman renderer: no GPU, no X server, no XWayland), its window read from sway's tree, keys
# from the virtual keyboard and pictures from grim.
import collections
import json
import os
import subprocess

from tests.e2e import contract
from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import steps
from tests.e2e.backends import wayland, xserver

# Floating windows as on a desktop (sway would otherwise tile the window to the whole output);
# no borders, so sway's window rectangle is the content area; no XWayland, so nothing can reach
# the window except through Wayland.
CONFIG = """output HEADLESS-1 resolution 1920x1080
xwayland disable
default_border none
default_floating_border none
for_window [title="^Orvanel$"] floating enable
"""

# sway's view of a window: its container's id, its content area in the output's logical
# coordinates, whether it is full screen, its app id (None when not set) and its title.
Window = collections.namedtuple("Window", "id width height x y fullscreen app_id name")

NOBODY = 65534


def tree_nodes(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from tree_nodes(child)


def window_of(tree, pid):
    """The window of process `pid` in sway's tree (swaymsg -t get_tree), or None."""
    for node in tree_nodes(tree):
        if node.get("pid") != pid:
            continue
        # rect is the container with its border; window_rect is the content within it.
        outer, inner = node["rect"], node["window_rect"]
        return Window(node["id"], inner["width"], inner["height"], outer["x"] + inner["x"],
                      outer["y"] + inner["y"], bool(node.get("fullscreen_mode", 0)),
                      node.get("app_id") or None, node.get("name") or "")
    return None


class Sway(wayland.Wayland, xserver.XServer, contract.Backend):
    """With ORVANEL_SWAY_WITH_X11=1, DISPLAY also names an X server, as in a desktop session
    with XWayland, and GLFW must still choose Wayland. Debian packages beyond the X11 tests: sway
    grim."""

    NAME = "sway"
    SCREEN = (1920, 1080)

    con = None

    def with_x11(self):
        return os.environ.get("ORVANEL_SWAY_WITH_X11") == "1"

    def check(self):
        self.wl_need()
        harness.need_tools("sway", "swaymsg", "grim", "setpriv")
        if self.with_x11():
            self.x_need_tools()

    def start(self):
        if self.with_x11():
            self.start_display()  # no window manager: a window there would stay unseen by sway
            harness.note("DISPLAY is %s" % self.display)
        runtime = self.wl_runtime()
        with open(os.path.join(runtime, "sway.conf"), "w") as f:
            f.write(CONFIG)
        self._run_sway()
        socket = harness.poll(30, "sway to open its Wayland socket", self._socket)
        # The IPC socket may come a moment after the Wayland one.
        ipc = harness.poll(30, "sway to open its IPC socket",
                           lambda: wayland.first_socket(os.path.join(runtime, "sway-ipc.*.sock")))
        os.environ["WAYLAND_DISPLAY"] = os.path.basename(socket)
        os.environ["SWAYSOCK"] = ipc
        harness.poll(30, "sway to answer on its socket",
                     lambda: harness.succeeds(["swaymsg", "-t", "get_version"]))
        self.wl_start_keyboard()

    def _run_sway(self, prefix=()):
        """Starts sway, in front of it PREFIX (a change of user)."""
        runtime = os.environ["XDG_RUNTIME_DIR"]
        env = harness.environment({
            "WAYLAND_DISPLAY": None, "DISPLAY": None, "SWAYSOCK": None,
            "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1",
            "HOME": runtime, "XDG_RUNTIME_DIR": runtime})
        self.compositor = harness.Process(list(prefix) + ["sway", "-c",
                                                    os.path.join(runtime, "sway.conf")],
                                    self.path("sway.log"), env=env)

    def _socket(self):
        """The Wayland socket sway made, or None while there is none. sway before 1.8 refuses to
        run as root: it is then started again as nobody, which must be able to reach its runtime
        folder inside the work folder."""
        if not self.compositor.alive():
            with open(self.compositor.log, errors="replace") as f:
                refused = "refusing to start" in f.read()
            if os.getuid() == 0 and refused:
                os.chmod(self.work, 0o711)
                os.chown(os.environ["XDG_RUNTIME_DIR"], NOBODY, NOBODY)
                self._run_sway(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                                "--clear-groups"])
                return None
            harness.fail("sway ended: %s" % harness.tail(self.compositor.log))
        return wayland.first_socket(os.path.join(os.environ["XDG_RUNTIME_DIR"], "wayland-*"))

    def stop(self):
        self.wl_stop_compositor()
        self.stop_x()

    def program_start(self, env=None):
        self.con = None
        super().program_start(env)

    # --- the window, from sway's tree
    def _tree(self):
        return json.loads(harness.run(["swaymsg", "-t", "get_tree"]))

    def _window(self):
        """sway's view of the program's window; fails when it has none."""
        found = window_of(self._tree(), self.program.pid)
        if found is None:
            harness.fail("sway shows no window of orvanel's")
        return found

    def window_shown(self):
        found = window_of(self._tree(), self.program.pid)
        self.con = found.id if found else None
        return found is not None

    def window_identity(self):
        found = self._window()
        return found.name, found.app_id

    def window_geometry(self):
        found = self._window()
        return found.width, found.height, found.x, found.y

    def window_fullscreen(self):
        return self._window().fullscreen

    def window_picture(self, path):
        """The window's part of the output as grim captures it, in the output's own pixels
        (twice the logical size on an output scaled by 2), in grey."""
        width, height, x, y = self.window_geometry()
        shot = subprocess.run(["grim", "-g", "%d,%d %dx%d" % (x, y, width, height), "-t", "ppm",
                               "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if shot.returncode != 0:
            harness.fail("grim took no picture: %s" % shot.stderr.decode(errors="replace")[:300])
        pictures.grey_picture(shot.stdout, path)

    def _command(self, command):
        harness.run(["swaymsg", "[con_id=%d] %s" % (self.con, command)])

    def window_resize(self, width, height):
        self._command("resize set width %d px height %d px" % (width, height))

    def output_scale(self, factor):
        """The output scaled, and the window moved back inside it."""
        width, height, _, _ = self.window_geometry()
        harness.run(["swaymsg", "output", "HEADLESS-1", "scale", str(factor)])
        self._command("move position center")
        x = (self.SCREEN[0] // factor - width) // 2
        y = (self.SCREEN[1] // factor - height) // 2
        harness.poll(30, "the window to be %dx%d in the middle of the scaled output"
                     % (width, height), lambda: steps.has_geometry(self, width, height, x, y))

    def window_close(self):
        self._command("kill")

    def window_gone(self):
        return not any(node.get("name") == "Orvanel" for node in tree_nodes(self._tree()))


BACKEND = Sway
