# The contract of the end-to-end tests: Viewer is what every place the program is seen in gives
# the scenarios (a desktop session's window, a browser's page), Backend the whole of what a
# desktop session backend gives. A backend is one class in backends/, a subclass of Backend; the
# browser engines' page is tests/web/site_test.py's Page. Which steps a backend supports, and
# why not the others, is the matrix's (matrix.py), not the backend's.
import os

from tests.e2e import harness
from tests.e2e import screenshot


class Viewer:
    """Where the program's picture is seen and its keys typed."""

    # How long one wait for a picture may take, in seconds.
    PATIENCE = 30

    def shoot(self, name):
        """A picture of the program's view now, saved as NAME in the work folder; its
        measurement (screenshot.Measurement)."""
        raise NotImplementedError

    def between_shots(self):
        """What passes between two shots of a wait: nothing where a shot takes a frame's time by
        itself, the page's next frames in a browser."""

    def type(self, *keys):
        """Types the keys (names as in keyboard.py) into the program; returns once it has
        them all."""
        raise NotImplementedError


# The steps of a desktop backend, each a method of Backend; a backend defines those that the
# scenarios it supports call (matrix.SCENARIOS and matrix.PART_STEPS say which those are).
STEPS = (
    "check", "start", "stop", "kill", "program_start", "program_stderr", "window_shown",
    "window_focus", "window_identity", "window_checks", "window_geometry", "window_fullscreen",
    "window_picture", "window_resize", "window_close", "window_gone", "key_hold",
    "lost_display_ending", "mouse_play", "output_scale", "session_pid", "type",
)


class Backend(Viewer):
    """A desktop session: its display server or compositor, its window manager and keyboard,
    and the program in it. `target` is what it runs (an executable, a release zip's folder, a
    Debian root with the package installed); `work` the run's folder. SCREEN is the screen's or
    output's size in the session's units; NEEDS_BUS says the session needs a D-Bus session bus
    of its own. A step a backend does not define fails, naming itself."""

    NAME = None
    SCREEN = (0, 0)
    NEEDS_BUS = False

    def __init__(self, work, target):
        self.work = work
        self.target = target
        self.program = harness.Program(work)

    def path(self, name):
        return os.path.join(self.work, name)

    def _missing(self, step):
        harness.fail("the %s backend has no step %s" % (self.NAME, step))

    # --- the session
    def check(self):
        """Before anything starts: not applicable (harness.not_applicable) where this backend
        cannot run on this machine; fails naming a missing tool."""
        self._missing("check")

    def start(self):
        """The display server or compositor, window manager and keyboard."""
        self._missing("start")

    def stop(self):
        """Ends what start() started; called on every way out, also after a failed start."""
        self._missing("stop")

    def kill(self):
        """Kills the display server or compositor under the running program."""
        self._missing("kill")

    def session_pid(self):
        """The compositor's process."""
        self._missing("session_pid")

    def lost_display_ending(self):
        """After kill(): checks how the program ended."""
        self._missing("lost_display_ending")

    def output_scale(self, factor):
        """Scales the output, the window kept inside it."""
        self._missing("output_scale")

    # --- the program
    def need_executable(self):
        """Fails unless the target is an executable, for backends that run it as it is."""
        if not os.access(self.target, os.X_OK):
            harness.fail("%s is not an executable" % self.target)

    def program_start(self, env=None):
        """Starts the target in the background (self.program), with env (NAME: VALUE) added: the
        executable as it is, unless the backend runs it some other way."""
        self.program.start([self.target], harness.environment(env or {}))

    def program_stderr(self):
        """What the program itself wrote on stderr, the session's noise left out."""
        return self.program.stderr()

    # --- its window
    def window_shown(self):
        """True once the program's window shows."""
        self._missing("window_shown")

    def window_focus(self):
        """Gives the shown window the keyboard."""

    def window_identity(self):
        """(title, entry): its title, and the desktop entry the session ties it to (None for
        none)."""
        self._missing("window_identity")

    def window_checks(self):
        """What only this session can check of a new window (may be nothing)."""

    def window_geometry(self):
        """(width, height, x, y) of the content area, in the session's units."""
        self._missing("window_geometry")

    def window_fullscreen(self):
        """True while the session holds the window full screen."""
        self._missing("window_fullscreen")

    def window_picture(self, path):
        """The content area's pixels as a grey 8-bit PGM at `path`."""
        self._missing("window_picture")

    def window_resize(self, width, height):
        """Asks the session for that content size."""
        self._missing("window_resize")

    def window_close(self):
        """Asks the session to close the window, as its close button does."""
        self._missing("window_close")

    def window_gone(self):
        """True once no window of the program's is left."""
        self._missing("window_gone")

    # --- input
    def type(self, *keys):
        self._missing("type")

    def key_hold(self, key, presses):
        """Holds KEY until the window has had PRESSES presses, lets go, and returns how many it
        had; None where nothing outside the program can count them."""
        self._missing("key_hold")

    def mouse_play(self):
        """Moves, clicks, drags and turns the wheel over the window."""
        self._missing("mouse_play")

    # --- Viewer
    def shoot(self, name):
        path = self.path(name + ".pgm")
        self.window_picture(path)
        return screenshot.Measurement.of_file(path)


def defines(backend_class, step):
    """Whether the backend's class defines `step` itself or takes it from a backend part it is
    built from, rather than leaving it to Backend's failing default."""
    return getattr(backend_class, step) is not getattr(Backend, step)
