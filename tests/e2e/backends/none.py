# No window system at all: neither an X display nor a Wayland compositor is named, as in a text
# console or a service. Only start-up failures apply.
import os

from tests.e2e import contract


class NoDisplay(contract.Backend):
    NAME = "none"

    def check(self):
        self.need_executable()

    def start(self):
        os.environ.pop("DISPLAY", None)
        os.environ.pop("WAYLAND_DISPLAY", None)

    def stop(self):
        pass

    def window_gone(self):
        return True


BACKEND = NoDisplay
