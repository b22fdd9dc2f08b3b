#!/usr/bin/env bash
# Makes every picture in the README and docs/ from the real code, under Xvfb:
# - the README's pictures of the fountain from the real Scene, one tick per frame as a 60 Hz
#   display would show it: docs/fountain.png, a still of the whole 800 x 600 window, and
#   docs/fountain.gif, a seamless loop; then the browser build's page in headless Chromium,
#   docs/web.png (tests/web/picture.py), built into build-web/, with the same keys and frames,
#   also at one tick per frame;
# - the pictures of docs/how-it-works.md (scripts/how-it-works-pictures.sh).
# Builds the tools into build-perf/. docs/scaling.png is scripts/perf.sh's, from its measurements.
#
#   make-pictures.sh [readme | how-it-works]     both when neither is named
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
case "$which" in
all | readme | how-it-works) ;;
*) echo "usage: make-pictures.sh [readme | how-it-works]" >&2; exit 2 ;;
esac
bash scripts/setup.sh

build=build-perf
cmake --preset "$build" >/dev/null  # the preset of that name (CMakePresets.json)
cmake --build --preset "$build" -j"$(nproc)" \
    --target orvanel_snapshot orvanel_halves orvanel_particle_life

if [ "$which" != readme ]; then
    bash scripts/how-it-works-pictures.sh "$build"
    [ "$which" = all ] || exit 0
fi

frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
mkdir -p docs

# Stop the drift, turn left, step right (now towards the fountain) to 6.5 units from it, turn
# back, and step down to just below its middle: the fountain fills the middle of the window.
keys="S K*90 P*235 L*90 A*42"
# Particles join for 3 s and all live 1.2 s, so from tick 180 on the picture repeats every 72
# ticks (1.2 s): 24 frames 3 ticks apart, at 5/100 s each, loop without a seam in real time.
warm_up=300
snapshot() { bash scripts/xvfb.sh "$build/orvanel_snapshot" --keys "$keys" "$@"; }

echo "make-pictures: still"
snapshot docs/fountain.png "$warm_up" \
    || { echo "make-pictures: orvanel_snapshot failed on the still" >&2; exit 1; }

echo "make-pictures: 24 frames for the loop"
snapshot "$frames/frame" "$warm_up" 3 24 \
    || { echo "make-pictures: orvanel_snapshot failed on the frames" >&2; exit 1; }
[ -f "$frames/frame-023.png" ] || { echo "make-pictures: frames missing in $frames" >&2; exit 1; }

# Only the part of the window the fountain covers, at full resolution.
convert -delay 5 -loop 0 "$frames"/frame-0*.png -crop 400x360+200+110 +repage \
    -layers Optimize docs/fountain.gif \
    || { echo "make-pictures: ImageMagick convert could not assemble the GIF" >&2; exit 1; }

echo "make-pictures: wrote docs/fountain.png ($(du -k docs/fountain.png | cut -f1) KB)" \
     "and docs/fountain.gif ($(du -k docs/fountain.gif | cut -f1) KB)"

echo "make-pictures: the page in headless Chromium"
bash scripts/web.sh --build-only >/dev/null
"$(command -v /usr/bin/python3 || command -v python3)" -m tests.web.picture build-web/site \
    docs/web.png "$keys" "$warm_up" \
    || { echo "make-pictures: the picture of the page failed" >&2; exit 1; }
echo "make-pictures: wrote docs/web.png ($(du -k docs/web.png | cut -f1) KB)"
