# The root backend: the installed package, `orvanel` from PATH inside a Debian root (the target,
# made by scripts/debian-root.sh with the package installed), on a private Xvfb with openbox out
# here (xserver.py): X clients reach it through its abstract socket, which a chroot shares, so
# nothing for the display is installed in the root. The window is matched against the desktop
# entry and icon the package installed. Used by scripts/package-test.sh.
import os

from tests.e2e import contract
from tests.e2e import harness
from tests.e2e.backends import xserver, xwindow

DEBIAN_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..",
                                           "scripts", "debian-root.sh"))

# Inside the root: the root's own clean environment, a runtime folder as a session has, the
# display from out here ($0) and NAME=VALUE pairs more (the rest), then orvanel from PATH.
INSIDE = ('mkdir -p -m 700 /tmp/runtime && display=$0 && '
          'exec env XDG_RUNTIME_DIR=/tmp/runtime DISPLAY=$display "$@" orvanel')


class Root(xwindow.XWindow, xserver.XSession, contract.Backend):
    NAME = "root"
    SCREEN = (1920, 1080)

    def installed(self, path):
        """A file the package installed, as seen from out here."""
        return os.path.join(self.target, path.lstrip("/"))

    def check(self):
        self.x_need_tools()
        if not os.access(self.installed("/usr/bin/orvanel"), os.X_OK):
            harness.fail("%s has no /usr/bin/orvanel: the package is not installed"
                         % self.target)

    def program_start(self, env=None):
        pairs = ["%s=%s" % item for item in (env or {}).items()]
        self.program.start(["bash", DEBIAN_ROOT, "run", self.target, "sh", "-c", INSIDE,
                            os.environ["DISPLAY"]] + pairs, harness.environment({}))

    def window_identity(self):
        return (self.x_title(), xserver.desktop_entry_of(
            self.x_wm_class(), self.installed("/usr/share/applications")))

    def window_checks(self):
        self.x_check_icon(self.installed("/usr/share/icons/hicolor/64x64/apps/orvanel.png"))


BACKEND = Root
