# What the scenarios ask of the pictures a Viewer (contract.py) shows, on the desktop and in the
# browser alike: waits that count a picture as proof only when it was drawn after what the
# scenario did, and the checks of where the fountain stands. A picture on screen may be older
# than the last action: llvmpipe can take 200 ms and more for a frame, and what is shown stays
# until the next. The particles move in every frame, so a picture that differs from the one
# before, pixel for pixel, is a new frame (screenshot.Settle says which frames count as proof).
# And the one conversion of a session's or a browser's picture to the grey PGM measured.
import shutil
import subprocess
import time

from tests.e2e import harness
from tests.e2e import screenshot

# How far the fountain's offsets (screenshot.Measurement.offsets) may move for a picture still to
# count as in proportion, in picture heights: the fountain's own jitter and a pixel's rounding at
# the smallest sizes (320 CSS pixels across in the browser) stay within 2 %, while a stretch by
# a change of aspect, the least one the scenarios make, moves them by 6 % or more.
SAME_OFFSETS = 0.02

# How far a stopped camera's picture may move between two settled pictures 1.5 s apart, in
# pixels of a 600-pixel-high picture: its base 2 and its centre line 4 (the base only, and the
# axis: the fountain's height follows the frame rate). A drift of 6 units a second moves the
# base by about 50 in that time.
STILL_BASE, STILL_AXIS = 2, 4


def drawn_after(viewer, old, name):
    """Shoots until the picture differs from `old` (a Measurement) and returns the new one."""
    deadline = time.monotonic() + viewer.PATIENCE
    n = 0
    while True:
        current = viewer.shoot("%s-%d" % (name, n))
        if current.digest != old.digest:
            return current
        if time.monotonic() >= deadline:
            harness.fail("orvanel drew no new frame within %d s (%s)" % (viewer.PATIENCE, name))
        viewer.between_shots()
        n += 1


def settled(viewer, name, condition=lambda m: m.count > 0, what="something bright"):
    """The picture once the program has acted on everything done before the call: shots fed to
    screenshot.Settle until two new frames in a row, begun after the call, put the fountain in
    the same place and the second meets `condition` (described by `what`)."""
    deadline = time.monotonic() + viewer.PATIENCE
    settle = screenshot.Settle()
    n = 0
    while True:
        current = viewer.shoot("%s-%d" % (name, n))
        if settle.step(current, condition(current)):
            return current
        if time.monotonic() >= deadline:
            harness.fail("the picture did not settle with %s within %d s, after %d new frames "
                         "(%s: %s)" % (what, viewer.PATIENCE, settle.new_frames, name, current))
        viewer.between_shots()
        n += 1


def shot_until(viewer, name, condition, what):
    """Shoots until a picture meets `condition`, moving or not, and returns it. The condition
    itself must be the proof: one that only the action can bring about."""
    deadline = time.monotonic() + viewer.PATIENCE
    n = 0
    while True:
        viewer.between_shots()
        current = viewer.shoot("%s-%d" % (name, n))
        if condition(current):
            return current
        if time.monotonic() >= deadline:
            harness.fail("no picture with %s within %d s (%s: %s)"
                         % (what, viewer.PATIENCE, name, current))
        n += 1


def frame_fountain(viewer):
    """Stops the camera (S) and returns the settled picture, the fountain in view. The first
    frame's ticks simulate the whole start-up time, and a key may arrive only after a few frames:
    on a busy machine the camera, drifting 6 units a second, may by then have come so close that
    the fountain reaches the bottom edge, or passed it. It then drifts back ('-' three times: 18
    units a second, as a slow start may have taken it far past), which lifts the fountain towards
    the horizon, and stops again once the fountain is clear of the picture's lower quarter."""
    viewer.type("s")
    # The second new frame shows S acted (see screenshot.Settle). A dark picture cannot change
    # from frame to frame, but it says enough: the camera has come too close or gone past.
    m = viewer.shoot("frame-stopped")
    seen = m.count > 0
    n = 0
    while n < 2 and m.count > 0:
        n += 1
        m = drawn_after(viewer, m, "frame-stopped-%d" % n)
    if not (m.count > 0 and m.bottom < m.height * 0.75):
        harness.note("stopped too close to the fountain (%s): drifting back" % m)
        viewer.type("minus", "minus", "minus")
        # A failure says which fault it points to: a fountain seen and then lost, keys that do
        # not act; a window dark from the start, nothing drawn (or a start so slow that the
        # camera had passed the fountain and the keys then did not act).
        shot_until(viewer, "frame-back", lambda p: p.count > 0 and p.bottom < p.height * 0.7,
                   "the fountain clear of the lower 30 %% after three '-' (%s)"
                   % ("it was in view: '-' and S did not act" if seen else
                      "the window dark from the first picture on: nothing drawn"))
        viewer.type("s")
    return settled(viewer, "frame", lambda p: p.bottom < p.height * 0.8,
                   "the fountain clear of the lower fifth")


def camera_still(viewer, name, pause):
    """Two settled pictures, the second taken after `pause()` (at least 1.5 s, and in a browser
    some frames), in which a stopped camera keeps the fountain's base and axis; both."""
    first = settled(viewer, name)
    pause()
    second = settled(viewer, name + "-later")
    scale = first.height / 600
    check(abs(first.bottom - second.bottom) <= STILL_BASE * scale,
          "%s: the fountain's base moved from %d to %d (%s, then %s)"
          % (name, first.bottom, second.bottom, first, second))
    check(abs(first.cx - second.cx) <= STILL_AXIS * scale,
          "%s: the fountain moved sideways (%s, then %s)" % (name, first, second))
    return first, second


def check(condition, message):
    if not condition:
        harness.fail(message)


def same_offsets(label, reference, picture):
    """The fountain keeps its place in proportion to the picture: `picture`'s offsets are
    `reference` (offsets) within SAME_OFFSETS on both axes."""
    got = picture.offsets()
    for axis, a, b in zip(("horizontal", "vertical"), reference, got):
        check(abs(a - b) <= SAME_OFFSETS,
              "%s: the fountain's %s offset is %.4f heights, not %.4f: the picture is stretched or "
              "misplaced (%s)" % (label, axis, b, a, picture))


def check_start_picture(m, width=800, height=600):
    """The first picture of a window of that size whose camera stands still looking along -z:
    one small fountain on the vertical centre line, below the centre. Black (nothing drawn) or
    garbage (an unset framebuffer, a stretched or broken draw, lit pixels elsewhere) fails."""
    check(m.width == width and m.height == height,
          "the picture is %dx%d, not %dx%d" % (m.width, m.height, width, height))
    check(m.count >= 200, "only %d bright pixels: no fountain drawn" % m.count)
    check(m.count <= 0.02 * m.width * m.height,
          "%d bright pixels: more than a fountain lights" % m.count)
    check(m.right - m.left < 200 and m.bottom - m.top < 200,
          "bright pixels spread over %d..%d x %d..%d: not one fountain"
          % (m.left, m.right, m.top, m.bottom))
    check(m.width * 0.45 < m.cx < m.width * 0.55, "the fountain is off the centre line (x %s)"
          % m.cx)
    check(m.cy > m.height / 2, "the fountain is above the centre (y %s)" % m.cy)


def magick():
    """ImageMagick's command, which converts the pictures."""
    found = shutil.which("magick") or shutil.which("convert")
    if found is None:
        harness.fail("ImageMagick is not installed (scripts/setup.sh installs it); it converts "
                     "the pictures")
    return found


def grey_picture(ppm, path, crop=None):
    """A colour picture (PPM bytes, or a picture file's path) as a grey 8-bit PGM at `path`,
    cut to `crop` (x, y, width, height) when given."""
    source, data = ("ppm:-", ppm) if isinstance(ppm, bytes) else (ppm, None)
    argv = [magick(), source]
    if crop is not None:
        x, y, width, height = crop
        argv += ["-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage"]
    done = subprocess.run(argv + ["-colorspace", "Gray", "-depth", "8", path], input=data,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        harness.fail("ImageMagick did not convert the picture to %s: %s"
                     % (path, done.stderr.decode(errors="replace")[:300]))
