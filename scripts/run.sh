#!/usr/bin/env bash
# Installs only what building and running Orvanel need and starts the demo on the session's
# display, X11 or Wayland. Without one it says so and runs the fountain for a few seconds under
# Xvfb instead, saving a screenshot whose path it prints. Builds into build-run/ only what it
# runs: the program, or for the headless run its snapshot tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --run

x11_answers() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# A compositor is there when the socket WAYLAND_DISPLAY names (relative to XDG_RUNTIME_DIR unless
# absolute) is bound by a live process: the kernel lists exactly those in /proc/net/unix, while
# a compositor that died leaves its socket file behind.
wayland_answers() {
    local socket=${WAYLAND_DISPLAY:-}
    [ -n "$socket" ] || return 1
    if [ "${socket:0:1}" != / ]; then
        [ -n "${XDG_RUNTIME_DIR:-}" ] || return 1
        socket="$XDG_RUNTIME_DIR/$socket"
    fi
    [ -S "$socket" ] && awk -v path="$socket" '$NF == path { found = 1 } END { exit !found }' \
        /proc/net/unix
}

# A folder of its own: the tests' build/ is configured with the tests, this one without.
build=build-run
build_target() {
    cmake --preset "$build" >/dev/null  # the preset of that name (CMakePresets.json)
    cmake --build --preset "$build" -j"$(nproc)" --target "$1"
}

if x11_answers || wayland_answers; then
    build_target orvanel
    exec "$build/orvanel"
fi

echo "No display can be opened here: running the fountain for a few seconds under Xvfb instead."
build_target orvanel_snapshot
shot="$PWD/$build/orvanel-headless.png"
# Five seconds at one tick per frame, as a 60 Hz display would show them (llvmpipe alone draws
# far fewer), with the camera stopped, stepped up close and lowered so the fountain fills the view.
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/orvanel_snapshot" --keys "S K*90 P*235 L*90 A*42" \
    "$shot" 300
echo "Screenshot: $shot"
