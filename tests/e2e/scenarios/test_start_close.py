# Start and close as a person sees them: a window titled "Orvanel" of 800 x 600, not full screen,
# tied to the program's desktop entry where the session has such entries, shows the fountain
# below the centre of the view once S has stopped the camera; a close request through the
# session ends the program with status 0, nothing on stderr and no window left.
from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import steps


def test_start_close(backend, supports):
    steps.open_program(backend)
    title, entry = backend.window_identity()
    harness.note('title "%s", desktop entry %s, geometry (width height x y) %s'
                 % (title, entry or "-", backend.window_geometry()))
    if title != "Orvanel":
        harness.fail('the window is titled "%s", not "Orvanel"' % title)
    reason = supports("desktop_entry")
    if reason is None:
        if entry != "org.orvanel.Orvanel":
            harness.fail('the session ties the window to the desktop entry "%s", not '
                         "org.orvanel.Orvanel" % entry)
    else:
        harness.note("no desktop entry to tie the window to: " + reason)
    steps.wait_geometry(backend, "the window to be 800x600", 800, 600)
    if backend.window_fullscreen():
        harness.fail("the window starts in full screen")
    backend.window_checks()

    # The camera stands 5 above the fountain and behind it, looking along -z (where S stopped
    # it, or drifted back from there when the start was slow).
    m = pictures.frame_fountain(backend)
    harness.note("picture: %s" % m)
    pictures.check_start_picture(m)
    steps.close_program(backend)
