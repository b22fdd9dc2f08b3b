# The display server or compositor goes away under the running program: it ends within seconds,
# not by a signal, with one line on stderr that names what was lost (how exactly is the
# session's: see the backends' lost_display_ending), never hanging or reporting success.
import os

from tests.e2e import pictures
from tests.e2e import steps


def leaks_off():
    """On X11 Xlib ends the process from inside the frame loop, so nothing is released: the
    sanitizer run would count the scene, the window and GLFW as leaks. Memory errors are still
    looked for."""
    if os.environ.get("ASAN_OPTIONS"):
        os.environ["ASAN_OPTIONS"] += ":detect_leaks=0"


def test_lost_display(backend):
    leaks_off()
    steps.open_program(backend)
    pictures.frame_fountain(backend)  # frames drawn after S: the loop is running
    backend.kill()
    backend.lost_display_ending()
