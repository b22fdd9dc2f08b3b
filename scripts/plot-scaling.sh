#!/usr/bin/env bash
# Draws the frame time against the particle count, the demo (D) beside the bare mechanism (M) in
# both window sizes, from the scaling tables that bench/frame_bench.cpp prints (and
# docs/performance.md shows): medians with their min-max range, both axes logarithmic; below
# it, D/M of the same rounds, where the demo's own cost shows.
# Called by perf.sh; works on docs/performance.md too.
#
#   plot-scaling.sh TABLES.md OUTPUT.png
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: plot-scaling.sh TABLES.md OUTPUT.png" >&2; exit 2; }
command -v gnuplot >/dev/null || { echo "plot-scaling: gnuplot is not installed" >&2; exit 1; }

data=$(mktemp)
trap 'rm -f "$data"' EXIT

# One block per window size, lines of "count D_median D_min D_max M_median M_min M_max DM_median
# DM_min DM_max"; blocks
# are two blank lines apart, as gnuplot's `index` wants them.
awk '
    /^\*\*[0-9]+ × [0-9]+\*\*$/ { if (blocks++) print "\n"; gsub(/\*/, ""); print "# " $0; next }
    blocks && /^\| [0-9]+ \|/ {
        split($0, cell, "|")
        d = cell[3]; m = cell[4]; r = cell[5]
        gsub(/[()]|–/, " ", d); gsub(/[()]|–/, " ", m); gsub(/[()]|–/, " ", r)
        split(d, dv, " "); split(m, mv, " "); split(r, rv, " ")
        print cell[2] + 0, dv[1], dv[2], dv[3], mv[1], mv[2], mv[3], rv[1], rv[2], rv[3]
    }' "$1" >"$data"
[ "$(grep -c '^[0-9]' "$data")" -ge 2 ] || { echo "plot-scaling: no scaling table in $1" >&2; exit 1; }
sizes=$(grep '^# ' "$data" | sed 's/^# //' | paste -sd '|')
small=${sizes%%|*}
large=${sizes##*|}

gnuplot <<PLOT
set terminal pngcairo size 900,760 font "sans,11"
set output "$2"
set multiplot
set logscale x
set format x "%.0s%c"
set xrange [700:400000]
set grid
set lmargin 12

set origin 0, 0.34
set size 1, 0.66
set title "Frame time against the particle count (llvmpipe; medians with min–max)"
set xlabel ""
set ylabel "wall ms per frame"
set logscale y
set key top left
plot "$data" index 0 using 1:2:3:4 with yerrorlines lw 2 pt 7 lc rgb "#0a8f8f" title "D, the demo, $small", \
     "$data" index 0 using 1:5:6:7 with yerrorlines lw 1 dt 2 pt 6 lc rgb "#0a8f8f" title "M, the bare mechanism, $small", \
     "$data" index 1 using 1:2:3:4 with yerrorlines lw 2 pt 5 lc rgb "#c05a00" title "D, the demo, $large", \
     "$data" index 1 using 1:5:6:7 with yerrorlines lw 1 dt 2 pt 4 lc rgb "#c05a00" title "M, the bare mechanism, $large"

set origin 0, 0
set size 1, 0.34
set title ""
set xlabel "particles"
set ylabel "D/M, wall"
unset logscale y
set yrange [0.8:1.25]
set ytics 0.1
set key top right
plot 1 with lines lc rgb "#808080" notitle, \
     "$data" index 0 using 1:8:9:10 with yerrorlines lw 2 pt 7 lc rgb "#0a8f8f" title "$small", \
     "$data" index 1 using 1:8:9:10 with yerrorlines lw 2 pt 5 lc rgb "#c05a00" title "$large"
unset multiplot
PLOT
