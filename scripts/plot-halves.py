#!/usr/bin/env python3
"""Draws the diagram of the two buffer halves over the fountain's first frames from what
orvanel_halves read back from the real program (tools/halves.cpp): a column per state (the one
Scene::init leaves, then the one after each frame), a box per half with what it holds for the
chosen particles, and between the columns the frame's update pass, from the half it read to the
half it wrote, which its render pass then drew. Writes a gnuplot program on standard output.
Called by scripts/how-it-works-pictures.sh.

    plot-halves.py HALVES.txt OUTPUT.png | gnuplot
"""
import sys

WIDTH, HEIGHT = 1040, 520
COLUMN, GAP = 272, 100            # a column's width, and the room for the arrows between two
LEFT = (WIDTH - 3 * COLUMN - 2 * GAP) // 2
BOX_TOP = {0: 410, 1: 220}        # the top edge of each half's box
BOX_HEIGHT = 160
DRAWN, KEPT, EMPTY = "#0a6f6f", "#2a2a2a", "#141414"  # fills: just written and drawn, kept, none
ARROW = "#e08a2a"


def read(path):
    """The states in order: (frame, clock, drawIndex, reads, writes, {half: [(particle, y,
    start)]})."""
    states = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words[0] == "frame":
                reads = int(words[7]) if len(words) > 6 else None
                writes = int(words[9]) if len(words) > 6 else None
                states.append((int(words[1]), float(words[3]), int(words[5]), reads, writes, {}))
            elif words[0] == "half":
                halves = states[-1][5]
                halves.setdefault(int(words[1]), []).append(
                    (int(words[3]), float(words[5]), float(words[7])))
    if len(states) < 2:
        sys.exit("plot-halves: %s holds no frame" % path)
    return states


def quoted(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def particle_line(particle, y, start, clock):
    if clock < start:
        return "particle %d: waits until %.3f s" % (particle, start)
    return "particle %d: height %.4f" % (particle, y)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    states = read(sys.argv[1])[:3]
    out = ["set terminal pngcairo size %d,%d font 'sans,11' background rgb 'black'" % (WIDTH, HEIGHT),
           "set output %s" % quoted(sys.argv[2]),
           "unset border", "unset tics", "unset key",
           "set margins 0, 0, 0, 0",
           "set xrange [0:%d]" % WIDTH, "set yrange [0:%d]" % HEIGHT]
    label = lambda text, x, y, how="center", colour="#d0d0d0", font="sans,11": out.append(
        "set label %s at %d,%d %s front textcolor rgb '%s' font '%s'"
        % (quoted(text), x, y, how, colour, font))
    for column, (frame, clock, draw_index, reads, writes, halves) in enumerate(states):
        x = LEFT + column * (COLUMN + GAP)
        title = "as Scene::init leaves it" if frame == 0 else "after frame %d" % frame
        label(title, x + COLUMN // 2, HEIGHT - 40, font="sans,13")
        label("particle clock %.4f s, drawIndex %d" % (clock, draw_index), x + COLUMN // 2,
              HEIGHT - 62)
        for half, top in BOX_TOP.items():
            held = halves.get(half)
            fill = DRAWN if half == writes else (KEPT if held else EMPTY)
            out.append("set object rect from %d,%d to %d,%d back fillcolor rgb '%s' "
                       "fillstyle solid 1.0 border lc rgb '#707070' lw 1"
                       % (x, top - BOX_HEIGHT, x + COLUMN, top, fill))
            label("half %d" % half, x + 12, top - 20, "left", "#ffffff", "sans,12")
            label("positionBuffers[%d], velocityBuffers[%d]," % (half, half), x + 12, top - 38,
                  "left", "#a0a0a0", "sans,9")
            label("startTimeBuffers[%d]" % half, x + 12, top - 52, "left", "#a0a0a0", "sans,9")
            if held is None:
                label("not written yet", x + 12, top - 80, "left", "#808080")
                continue
            for row, (particle, y, start) in enumerate(held):
                label(particle_line(particle, y, start, clock), x + 12, top - 80 - 20 * row,
                      "left")
            if half == writes:
                label("written by the update pass,", x + 12, top - BOX_HEIGHT + 26, "left",
                      "#9ff0f0", "sans,10")
                label("then drawn by the render pass", x + 12, top - BOX_HEIGHT + 10, "left",
                      "#9ff0f0", "sans,10")
            elif frame > 0:
                label("read by this frame, kept as it was", x + 12, top - BOX_HEIGHT + 10,
                      "left", "#a0a0a0", "sans,10")
        if frame == 0:
            continue
        # The update pass of this frame: from the half it read (in the column before) to the
        # half it wrote.
        x0 = x - GAP + 4
        y0 = BOX_TOP[reads] - BOX_HEIGHT // 2
        y1 = BOX_TOP[writes] - BOX_HEIGHT // 2
        out.append("set arrow from %d,%d to %d,%d head filled size 10,25 lw 3 lc rgb '%s' front"
                   % (x0, y0, x - 6, y1, ARROW))
        label("frame %d" % frame, x - GAP // 2, HEIGHT - 56, colour=ARROW, font="sans,11")
        label("update pass", x - GAP // 2, HEIGHT - 72, colour=ARROW, font="sans,10")
        label("half %d → %d" % (reads, writes), x - GAP // 2, HEIGHT - 88, colour=ARROW,
              font="sans,10")
    label("Each frame the update pass reads one half and captures every particle's next state "
          "into the other (transform feedback);", WIDTH // 2, 30, colour="#a0a0a0", font="sans,10")
    label("the render pass draws the half just written, and the two halves swap roles "
          "(drawIndex).", WIDTH // 2, 14, colour="#a0a0a0", font="sans,10")
    out.append("plot NaN notitle")
    print("\n".join(out))


if __name__ == "__main__":
    main()
