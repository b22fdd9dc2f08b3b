#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo. Without a display it says so and runs
# the fountain for a few seconds under Xvfb instead, saving a screenshot whose path it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec build/orvanel
fi

echo "No display can be opened here: running the fountain for a few seconds under Xvfb instead."
shot="$PWD/build/orvanel-headless.png"
# Five seconds at one tick per frame, as a 60 Hz display would show them (llvmpipe alone draws
# far fewer), with the camera stopped, stepped up close and lowered so the fountain fills the view.
xvfb-run -a -s "-screen 0 1920x1080x24" build/orvanel_snapshot --keys "S K*90 P*235 L*90 A*42" \
    "$shot" 300
echo "Screenshot: $shot"
