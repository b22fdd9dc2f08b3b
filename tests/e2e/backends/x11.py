# The X11 backend: the program (the target, an executable) on a private Xvfb with openbox, as on
# an X11 desktop (xserver.py). Its window is tied to the desktop entry by its class and carries
# the embedded icon, which only X11 lets a test read back.
import os

from tests.e2e import contract
from tests.e2e.backends import xserver, xwindow

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


class X11(xwindow.XWindow, xserver.XSession, contract.Backend):
    NAME = "x11"
    SCREEN = (1920, 1080)

    def check(self):
        self.x_need_tools()
        self.need_executable()

    def window_identity(self):
        return (self.x_title(), xserver.desktop_entry_of(
            self.x_wm_class(), os.path.join(SOURCE_DIR, "packaging")))

    def window_checks(self):
        self.x_check_icon(os.path.join(SOURCE_DIR, "resources", "icon.png"))


BACKEND = X11
