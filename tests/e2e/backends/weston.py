# The weston backend: a compositor without an input seat, on which GLFW 3.4 crashes inside
# glfwInit; the program must refuse at once instead. Only that start-up failure runs here.
import os

from tests.e2e import contract
from tests.e2e import harness
from tests.e2e.backends import wayland

SOCKET = "orvanel-seatless"


class Weston(wayland.Wayland, contract.Backend):
    """weston's headless backend offers no wl_seat. Debian package beyond the sway tests:
    weston."""

    NAME = "weston"

    def check(self):
        self.wl_need()
        harness.need_tools("weston")

    def start(self):
        runtime = self.wl_runtime()
        os.environ["WAYLAND_DISPLAY"] = SOCKET
        self.compositor = harness.Process(
            ["weston", "--backend=headless-backend.so", "--renderer=pixman",
             "--socket=" + SOCKET], self.path("weston.log"))
        harness.poll(20, "weston to open its Wayland socket",
                     lambda: self._up(os.path.join(runtime, SOCKET)))

    def _up(self, socket):
        if not self.compositor.alive():
            harness.fail("weston ended: %s" % harness.tail(self.compositor.log))
        return wayland.is_socket(socket)

    def stop(self):
        self.wl_stop_compositor()

    def window_gone(self):
        """Without a seat GLFW is never reached: there is no window."""
        return True


BACKEND = Weston
