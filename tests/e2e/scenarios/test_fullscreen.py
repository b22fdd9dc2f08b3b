# F12 and resizing as a person sees them: F12 makes the window full screen, filling the screen
# from (0,0), F12 again brings back 800x600 (where it was, in sessions that tell a program its
# place), and after every change of size the picture fills the window with the fountain in
# proportion; the session resizing the window, wider and then taller than 4:3, too.
#
# Proportion is read from where the fountain sits: its offsets from the picture's centre (its
# centre across, its base down; see screenshot.Measurement.offsets), in units of the picture's
# height, do not depend on the window's shape or pixel density when the viewport and projection
# follow the framebuffer (the vertical field of view is fixed). A stale projection stretches the
# horizontal offset by the change of aspect; a stale viewport moves the whole picture into a
# corner. The camera is first turned so the fountain is well right of the centre line, where a
# stretch shows.
from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import steps


def turned_reference(backend):
    """The window at 800x600 with the camera stopped and turned six degrees left: the fountain's
    offsets there, which every later size must keep."""
    steps.wait_geometry(backend, "the window to be 800x600", 800, 600)
    harness.note("windowed: %s" % (backend.window_geometry(),))
    pictures.frame_fountain(backend)
    backend.type(*"kkkkkk")
    m = pictures.settled(backend, "turned", lambda p: p.cx > p.width / 2 + 60,
                         "the fountain 60 px right of the centre")
    reference = m.offsets()
    harness.note("800x600 after six K: %s; offsets (x y in heights) %.4f %.4f" % (m, *reference))
    return reference


def in_proportion(backend, label, reference, width, height):
    """A settled picture of that size shows the fountain where `reference` has it."""
    m = pictures.settled(backend, label, lambda p: p.width == width and p.height == height,
                         "a %dx%d picture" % (width, height))
    harness.note("%s: %s; offsets %.4f %.4f" % (label, m, *m.offsets()))
    pictures.same_offsets(label, reference, m)


def toggle_fullscreen(backend, supports, reference, screen, picture):
    """F12 to full screen on a screen of `screen` (width, height: a picture of `picture`, in
    pixels), then F12 back to the window it was."""
    width, height, x, y = backend.window_geometry()
    reason = supports("window_position")
    if reason is not None:
        harness.note("the window's place is not checked: " + reason)
        x = y = None
    backend.type("F12")
    steps.wait_fullscreen(backend, "F12 to make the window full screen", True)
    steps.wait_geometry(backend, "the full screen window to be %dx%d at (0,0)" % screen,
                        *screen, 0, 0)
    in_proportion(backend, "full-%dx%d" % screen, reference, *picture)
    backend.type("F12")
    steps.wait_fullscreen(backend, "F12 again to leave full screen", False)
    steps.wait_geometry(backend, "F12 again to bring back %dx%d at (%s, %s)"
                        % (width, height, x, y), width, height, x, y)
    in_proportion(backend, "windowed-%dx%d" % (width, height), reference,
                  picture[0] * width // screen[0], picture[1] * height // screen[1])


def test_fullscreen(backend, supports):
    steps.open_program(backend)
    reference = turned_reference(backend)
    toggle_fullscreen(backend, supports, reference, backend.SCREEN, backend.SCREEN)
    # Resized by the session, wider and then taller than 4:3.
    for width, height in ((1200, 450), (500, 700)):
        backend.window_resize(width, height)
        steps.wait_geometry(backend, "the session to make the window %dx%d" % (width, height),
                            width, height)
        in_proportion(backend, "resized-%dx%d" % (width, height), reference, width, height)
    steps.close_program(backend)
