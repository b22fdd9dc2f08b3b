# Finds orvanel's content area in a picture of a whole output, for the Wayland backends whose
# compositors draw no decorations of their own (mutter, kwin), where GLFW draws a title bar
# through libdecor above the content.
import collections

Content = collections.namedtuple("Content", "x y width height title_bar")


def content_area(picture, rect=None):
    """Where the content is in `picture` (a colour screenshot.Picture), with the height of the
    title bar above it; None when no window is found. With `rect` (x, y, width, height: the
    window as the compositor reports it, title bar included) the window is that; without one it
    is found by its colours, which works on mutter's blue background: the window and its title
    bar are grey to black, each channel within a few levels of the others, and the fountain's
    colours lie inside it. The title bar ends where the content's pure black begins, in a column
    near the left side, far from the fountain."""
    pixel = picture.pixel

    def neutral(x, y):
        return max(pixel(x, y)) - min(pixel(x, y)) <= 6

    if rect is not None:
        left, top, w, h = rect
        right, bottom = left + w - 1, top + h - 1
    else:
        found = _widest_neutral_run(picture, neutral)
        if found is None:
            return None
        left, right = found
    column = left + 24  # clear of the title bar's rounded corner
    if rect is None:
        ys = [y for y in range(picture.height) if neutral(column, y)]
        top, bottom = ys[0], ys[-1]
    content = top
    while content < bottom and pixel(column, content) != (0, 0, 0):
        content += 1
    return Content(left, content, right - left + 1, bottom + 1 - content, content - top)


def _widest_neutral_run(picture, neutral):
    """(first, last) x of the widest span between neutral pixels on every eighth row, or None
    when none spans 100 pixels."""
    best = None
    for y in range(0, picture.height, 8):
        xs = [x for x in range(picture.width) if neutral(x, y)]
        if xs and (best is None or xs[-1] - xs[0] > best[1] - best[0]):
            best = (xs[0], xs[-1])
    if best is None or best[1] - best[0] < 100:
        return None
    return best
