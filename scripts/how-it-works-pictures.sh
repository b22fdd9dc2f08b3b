#!/usr/bin/env bash
# Makes the pictures of docs/how-it-works.md from the real code, into docs/how-it-works/ (the
# same bytes each time the code is the same):
#   halves.png  the two buffer halves over the first two frames, as orvanel_halves reads them
#               back from the real program (drawn by scripts/plot-halves.py)
#   rates.png   the real Scene after 5 s of its clock at 120, 60 and 10 frames a second
#               (orvanel_snapshot --rate), from one camera position
#   life.png    one particle's height and opacity over its 1.2 s at those rates, from the tests'
#               CPU reference of the particle rule (orvanel_particle_life)
# Called by scripts/make-pictures.sh, which builds the three tools into BUILD first. Runs the
# programs that open a window under Xvfb.
#
#   how-it-works-pictures.sh BUILD
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: how-it-works-pictures.sh BUILD" >&2; exit 2; }
cd "$(dirname "$0")/.."
build=$1
out=docs/how-it-works
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "how-it-works-pictures: $*" >&2; exit 1; }
xvfb() { bash scripts/xvfb.sh "$@"; }

# The rates the pictures compare: a 120 Hz display, a 60 Hz one (one tick per frame: motion and
# ages agree), and what a software driver draws.
rates=(120 60 10)
# Particle 0 leaves at the clock's start; particle 2000 is still waiting in the first frames.
particle=0
waiting=2000

echo "how-it-works-pictures: the buffer halves"
xvfb "$build/orvanel_halves" 2 "$particle" "$waiting" >"$work/halves.txt" ||
    fail "orvanel_halves failed"
python3 scripts/plot-halves.py "$work/halves.txt" "$out/halves.png" | gnuplot ||
    fail "gnuplot could not draw the halves"

echo "how-it-works-pictures: the fountain at ${rates[*]} frames a second"
# Stopped, turned left, 17 units towards the fountain, turned back and 3.3 units down: 13 units
# in front of it, level with the middle of the highest fountain, at 120 frames a second.
keys="S K*90 P*170 L*90 A*33"
shots=()
for hz in "${rates[@]}"; do
    # Five seconds of the clock: every particle has started (they join for 3 s) and lived.
    xvfb "$build/orvanel_snapshot" --keys "$keys" --rate "$hz" "$work/rate-$hz.png" $((5 * hz)) ||
        fail "orvanel_snapshot failed at $hz frames a second"
    convert "$work/rate-$hz.png" -crop 360x420+220+50 +repage \
        -font DejaVu-Sans -pointsize 18 -fill '#d0d0d0' -gravity north \
        -annotate +0+12 "$hz frames a second" "$work/framed-$hz.png" ||
        fail "ImageMagick convert could not frame the picture at $hz"
    shots+=("$work/framed-$hz.png")
done
convert "${shots[@]}" -bordercolor "#404040" -border 1 +append +repage \
    -define png:exclude-chunks=date,time "$out/rates.png" ||
    fail "ImageMagick convert could not put the pictures side by side"

echo "how-it-works-pictures: one particle's life"
"$build/orvanel_particle_life" "$particle" "${rates[@]}" >"$work/life.txt" ||
    fail "orvanel_particle_life failed"
title=$(sed -n '1s/^# //p' "$work/life.txt")
gnuplot <<PLOT || fail "gnuplot could not draw the particle's life"
set terminal pngcairo size 900,520 font "sans,11"
set output "$out/life.png"
set title "One life of $title, from its start to its return to the origin"
set xlabel "age on the particle clock, seconds"
set xrange [0:1.25]
set ylabel "height, world units"
set yrange [0:*]
set y2label "opacity"
set y2range [0:1.05]
set y2tics 0.25
set ytics nomirror
set grid
set key below
plot "$work/life.txt" index 0 using 1:2 with steps lw 2 lc rgb "#c05a00" title "height at ${rates[0]} frames a second", \
     "$work/life.txt" index 1 using 1:2 with steps lw 2 lc rgb "#0a8f8f" title "height at ${rates[1]} frames a second", \
     "$work/life.txt" index 2 using 1:2 with steps lw 2 lc rgb "#5050d0" title "height at ${rates[2]} frames a second", \
     "$work/life.txt" index 2 using 1:2 with points pt 7 ps 0.6 lc rgb "#5050d0" notitle, \
     "$work/life.txt" index 1 using 1:3 axes x1y2 with lines lw 1 dt 2 lc rgb "#404040" title "opacity, at every rate"
PLOT

echo "how-it-works-pictures: wrote $out/halves.png, $out/rates.png and $out/life.png"
