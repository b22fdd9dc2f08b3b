# HiDPI: on an output scaled by 2 the framebuffer has twice the window's size in each direction;
# the picture fills it sharply (not drawn at the window's size and scaled up by the session), the
# fountain stays in proportion, and F12 fills the scaled output and comes back.
from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import screenshot
from tests.e2e import steps
from tests.e2e.scenarios.test_fullscreen import in_proportion, toggle_fullscreen, turned_reference


def blocky(picture):
    """The share of 2x2 pixel blocks, among those with a bright pixel, whose four pixels are all
    equal. A framebuffer of the window's own size that the session scales up by 2 gives only
    such blocks; one of twice the size draws the sprites' soft edges in single pixels."""
    width, height, data = picture.width, picture.height, picture.pixels
    same = bright = 0
    for y in range(0, height - 1, 2):
        for x in range(0, width - 1, 2):
            a, b = data[y * width + x], data[y * width + x + 1]
            c, d = data[(y + 1) * width + x], data[(y + 1) * width + x + 1]
            if max(a, b, c, d) >= screenshot.THRESHOLD:
                bright += 1
                same += a == b == c == d
    return same / bright if bright else 1


def test_scaled_output(backend, supports):
    # The output scaled by 2 is half the screen in logical pixels; a 640x400 window there has a
    # framebuffer of 1280x800, which the session's picture holds pixel for pixel.
    steps.open_program(backend)
    reference = turned_reference(backend)
    backend.window_resize(640, 400)
    steps.wait_geometry(backend, "the session to make the window 640x400", 640, 400)
    backend.output_scale(2)
    in_proportion(backend, "scaled-640x400", reference, 1280, 800)
    path = backend.path("scaled-sharpness.pgm")
    backend.window_picture(path)
    share = blocky(screenshot.read_pnm(path))
    harness.note("share of uniform 2x2 blocks in the scaled picture: %.2f" % share)
    pictures.check(share < 0.5,
                   "the picture is made of 2x2 blocks: the framebuffer is not twice the window")
    width, height = backend.SCREEN
    toggle_fullscreen(backend, supports, reference, (width // 2, height // 2), (width, height))
    steps.close_program(backend)
