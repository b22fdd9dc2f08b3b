# The camera keys as a person sees them on screen: S stops the drift, K and L turn the view so
# the fountain slides right and left, Up and Down tilt it so the fountain slides up and down, and
# a held Right acts again on every repeat, rolling the picture round its centre. Where the
# session has a mouse to move, moves, clicks, a drag and the wheel then change nothing.
#
# The fountain is a small bright patch; screenshot.Measurement gives its centre (cx, cy) and
# bounding box in the window's picture. One degree of turn moves it about 19 pixels in an
# 800x600 window. Its height (and so its top edge and centre, by a few pixels) changes with the
# frame rate, since particles move once per drawn frame: "unchanged" means the base and sides
# within 3 pixels and the centre within 4.
import time

from tests.e2e import harness
from tests.e2e import pictures
from tests.e2e import steps
from tests.e2e.pictures import check, settled


def stop_drift(backend, start):
    """First the drift is made visible ('-' drifts backwards, away from the fountain, so it rises
    towards the horizon), then S, then two pictures 1.5 s apart. Returns the later one."""
    backend.type("minus")
    moving = pictures.shot_until(backend, "drifting", lambda m: m.bottom <= start.bottom - 10,
                                 "the base above %d" % (start.bottom - 10))
    harness.note("drifting backwards after '-': %s" % moving)
    backend.type("s")
    # The time in which a drift of 6 units a second would move the fountain ~50 px.
    first, stopped = pictures.camera_still(backend, "stopped", lambda: time.sleep(1.5))
    harness.note("after S: %s; 1.5 s later: %s" % (first, stopped))
    return stopped


def turn_and_tilt(backend, stopped):
    """From `stopped`, K turns left, so the picture slides right; L turns right, the picture
    slides left; Up tilts the view down, so the fountain slides up; Down the other way. Returns
    the last picture."""
    cx0 = stopped.cx
    backend.type(*"kkkkk")
    turned = settled(backend, "k5", lambda m: m.cx > cx0 + 50, "cx > %.1f" % (cx0 + 50))
    harness.note("five K: %s (x %.1f, base %+d)" % (turned, turned.cx - cx0,
                                                   turned.bottom - stopped.bottom))
    check(turned.cx - cx0 < 150, "five K moved the fountain too far right")
    # Up or down at the base, as the tilts below: the fountain's height, and with it its centre,
    # follows the frame rate, which a busy machine lowers.
    check((turned.bottom - stopped.bottom) ** 2 < 100, "K moved the fountain's base up or down")

    backend.type(*"llllllllll")
    turned = settled(backend, "l10", lambda m: m.cx < cx0 - 50, "cx < %.1f" % (cx0 - 50))
    harness.note("ten L: %s (x %.1f from before the K presses)" % (turned, turned.cx - cx0))
    check(turned.cx > cx0 - 150, "ten L after five K moved the fountain too far left")

    backend.type(*"kkkkk")
    back = settled(backend, "k5-again", lambda m: (m.cx - cx0) ** 2 < 25,
                   "the fountain back on x %.1f" % cx0)
    harness.note("five K more: %s (back on the centre line)" % back)

    # Tilting is measured at the fountain's base, its lowest bright row: the spray above it
    # thins and thickens from frame to frame, which moves its centre by several pixels.
    base0 = back.bottom
    backend.type("Up")
    up1 = settled(backend, "up", lambda m: m.bottom < base0 - 8, "bottom < %d" % (base0 - 8))
    step = base0 - up1.bottom
    harness.note("one Up: %s (up by %d px: one step)" % (up1, step))
    check(10 < step < 30, "one Up moved the fountain up by %d px, not about 19" % step)

    backend.type(*["Down"] * 5)
    tilted = settled(backend, "down5", lambda m: m.bottom > up1.bottom + 3 * step,
                     "bottom > %d" % (up1.bottom + 3 * step))
    steps_down = (tilted.bottom - up1.bottom) / step
    harness.note("five Down: %s (down by %.2f steps)" % (tilted, steps_down))
    check(4 < steps_down < 6.5, "five Down moved the fountain down by %.2f steps, not 5"
          % steps_down)
    return tilted


def hold(backend, tilted):
    """Held, a key acts again on every repeat. Right rolls the camera to its right, so the
    picture turns counter-clockwise about its centre by a degree a press: the fountain, below
    the centre, swings round it to the right, and stays in the picture however many repeats
    arrive. Twenty presses can only come from repeats; each must act once. The fountain's centre
    jitters by a few pixels, a degree or so at its distance from the picture's centre."""
    received = backend.key_hold("Right", 20)
    rolled = settled(backend, "rolled",
                     lambda m: (m.cx - tilted.cx) ** 2 + (m.cy - tilted.cy) ** 2 > 400,
                     "the fountain 20 px from (%.1f, %.1f), rolled by Right held for %s presses"
                     % (tilted.cx, tilted.cy, received or "some"))
    turn = rolled.angle() - tilted.angle()
    if received is not None:
        harness.note("Right held for %d presses: %s (turned %.2f degrees)"
                     % (received, rolled, turn))
        check(received >= 20 and (turn - received) ** 2 <= (2 + received / 20) ** 2,
              "holding Right for %d presses turned the picture by %.2f degrees" % (received, turn))
    else:
        harness.note("Right held: %s (turned %.2f degrees)" % (rolled, turn))
        check(3 <= turn < 180,
              "holding Right turned the picture by %.2f degrees: the repeats did nothing" % turn)


def mouse_does_nothing(backend):
    """Moves, clicks, a drag and the wheel over the window. The fountain's place as its offsets
    measure it: its horizontal centre and its base, which every camera command moves (a turn the
    centre, a tilt the base, a roll both, the fountain standing off the view's centre). Its
    vertical centre and its other edges are left out: the fountain's height and spread follow
    the frame rate, and the frame after a stall runs many ticks at once, which reshapes the
    fountain for a particle's lifetime while the camera stands still (seen: 5 px on the centre,
    4 px on the left edge, none on the base)."""
    before = settled(backend, "mouse-before")
    backend.mouse_play()
    after = settled(backend, "mouse-after")
    harness.note("before the mouse: %s; after: %s" % (before, after))
    check(after.count > 0, "no fountain after the mouse: %s" % after)
    check((after.cx - before.cx) ** 2 <= 16,
          "the mouse moved the fountain: %s, then %s" % (before, after))
    check((after.bottom - before.bottom) ** 2 <= 9,
          "the mouse moved the fountain's base: %s, then %s" % (before, after))


def test_keys(backend, supports):
    steps.open_program(backend)
    steps.wait_geometry(backend, "the window to be 800x600", 800, 600)
    start = pictures.frame_fountain(backend)
    harness.note("after S at start: %s" % start)
    stopped = stop_drift(backend, start)
    tilted = turn_and_tilt(backend, stopped)
    hold(backend, tilted)
    reason = supports("mouse")
    if reason is None:
        mouse_does_nothing(backend)
    else:
        harness.note("the mouse is left out: " + reason)
    steps.close_program(backend)
