# No window system at all: neither an X display nor a Wayland compositor is named, as in a text
# console or a service. Only start-up failures apply.
import os

import contract
import harness


class NoDisplay(contract.Backend):
    NAME = "none"

    def check(self):
        if not os.access(self.target, os.X_OK):
            harness.fail("%s is not an executable" % self.target)

    def start(self):
        os.environ.pop("DISPLAY", None)
        os.environ.pop("WAYLAND_DISPLAY", None)

    def stop(self):
        pass

    def program_start(self, env=None):
        self.program.start([self.target], harness.environment(env or {}))

    def window_gone(self):
        return True


BACKEND = NoDisplay
