# What the Wayland backends share (sway, weston, mutter, kwin): whether the program's GLFW can
# use Wayland, a private runtime folder for each session, the virtual keyboard, the
# compositor's process, and how the program must end when its compositor goes away.
import ctypes
import glob
import os
import stat
import tempfile

from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import steps
from tests.e2e.backends import wayland_keys

# The one line of a program whose compositor has gone.
LOST_CONNECTION = r"orvanel: lost the connection to the Wayland compositor: [^ ].*"

# How long GLFW repeats a held key for key_hold (see Wayland.key_hold).
HOLD_SECONDS = 2


def glfw_library(target):
    """The shared GLFW library that `target` loads, as ldd resolves it; None for none."""
    for line in harness.run(["ldd", target]).splitlines():
        words = line.split()
        if len(words) >= 3 and words[0].startswith("libglfw.so") and words[1] == "=>":
            return words[2]
    return None


def glfw_version(library):
    """The library's own version string, which names the platforms it was built with."""
    glfw = ctypes.CDLL(library)
    glfw.glfwGetVersionString.restype = ctypes.c_char_p
    return glfw.glfwGetVersionString().decode()


def is_socket(path):
    try:
        return stat.S_ISSOCK(os.stat(path).st_mode)
    except FileNotFoundError:
        return False


def first_socket(pattern):
    """The first Unix socket whose path matches the pattern, or None."""
    return next((path for path in sorted(glob.glob(pattern)) if is_socket(path)), None)


def bus_name_owned(name):
    """Whether a client owns that name on the session bus."""
    reply = harness.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                         "string:" + name], check=False)
    return "boolean true" in reply


class Wayland:
    """The Wayland half of a session: wl_need() in check(), wl_runtime(), `compositor` and
    wl_start_keyboard() in start(), wl_stop_compositor() in stop(). Its users are
    contract.Backend subclasses (self.target, self.work, self.program). Debian packages needed
    beyond the X11 tests: libdecor-0-plugin-1-cairo (GLFW 3.4 decorates its Wayland windows
    through libdecor, which without a plugin writes two lines on standard error at every start);
    each backend names its compositor's."""

    keyboard = None
    compositor = None  # the compositor's harness.Process, once start() has begun it

    def wl_need(self):
        """Not applicable, saying why, when the GLFW library that the target loads was built
        without its Wayland platform (Debian 12's libglfw3 is GLFW 3.3 built for X11 only; GLFW
        3.4 as Debian 13 ships it has both). The program can then use Wayland only: DISPLAY is
        unset, unless a backend names an X server again."""
        self.need_executable()
        library = glfw_library(self.target)
        if library is None:
            harness.fail("%s does not load a shared GLFW library" % self.target)
        version = glfw_version(library)
        if " Wayland " not in " %s " % version:
            harness.not_applicable("%s (GLFW %s) has no Wayland platform" % (library, version))
        pictures.magick()
        self._no_leak_check()
        os.environ.pop("DISPLAY", None)

    def _no_leak_check(self):
        """In the sanitizer run, leaks are not looked for on Wayland; memory errors and undefined
        behaviour still are. GLFW 3.4's Wayland window creation and the libdecor plugin it loads
        (fontconfig, pango) keep memory that nothing frees before exit, and as the plugin is
        unloaded by then, only a full unwind of every allocation names those frames, which makes
        llvmpipe's start ten times slower. Our own code takes the same paths on X11, where the
        sanitizer run looks for leaks."""
        if os.environ.get("ASAN_OPTIONS"):
            os.environ["ASAN_OPTIONS"] += ":detect_leaks=0"
            harness.note("not applicable: the leak check on Wayland: GLFW 3.4's window and its "
                         "libdecor plugin keep memory until exit; the same code of ours is "
                         "leak-checked on X11")

    def wl_runtime(self):
        """A fresh private runtime folder (mode 700, as a login session has) for the compositor
        and its clients; returns it."""
        runtime = tempfile.mkdtemp(prefix="runtime.", dir=self.work)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        return runtime

    def wl_start_keyboard(self):
        """The keyboard, made before the program starts so that the seat has one (see
        wayland_keys.py); it types for the whole session."""
        try:
            self.keyboard = wayland_keys.Keyboard()
        except harness.Failure as e:
            harness.fail("no virtual keyboard: %s" % e)

    def wl_stop_keyboard(self):
        if self.keyboard is not None:
            self.keyboard.close()
            self.keyboard = None

    def wl_stop_compositor(self):
        """Ends the keyboard, then the compositor."""
        self.wl_stop_keyboard()
        if self.compositor:
            self.compositor.stop()
            self.compositor = None

    def kill(self):
        self.compositor.kill()

    def session_pid(self):
        """The compositor's process, for the killer of lost_display_in_frame."""
        return self.compositor.pid

    def type(self, *keys):
        """Types the keys (names as in keyboard.py, NAME:SECONDS holds one) into the focused
        window and returns once the compositor has them all."""
        if self.keyboard is None:
            harness.fail("there is no virtual keyboard to type %s" % " ".join(keys))
        try:
            self.keyboard.type(*keys)
        except harness.Failure as e:
            harness.fail("could not type %s: %s" % (" ".join(keys), e))

    def key_hold(self, key, presses):
        """On Wayland GLFW repeats a held key itself, timed from the compositor's delay (600 ms)
        and rate (25 a second), from the poll that reads the press to the poll that reads the
        release, and it counts every repeat that fell due in between, however late it polls.
        Nothing outside the program sees them, so no count is returned: the key is held for
        HOLD_SECONDS, room for about 35 repeats, which only a frame of more than 1.4 s could cut
        below the few the test needs."""
        self.type("%s:%g" % (key, HOLD_SECONDS))
        return None

    def lost_display_ending(self):
        """Once the compositor has gone, the program ends within 10 s, with status 1 and the one
        line that names the lost connection."""
        steps.lost_connection_ending(self, LOST_CONNECTION)
