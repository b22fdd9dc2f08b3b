#!/usr/bin/env bash
# Configures and builds Orvanel with one of the Linux presets of CMakePresets.json, each named
# after its folder: build/ by default, or the preset given as $1 (build-sanitize, build-run,
# build-perf), with any further CMake options after it. Called by test.sh and stress-e2e.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-build}"
shift || true
# With ccache (the test set installs it) a rebuild of unchanged sources costs next to nothing,
# also from another checkout: paths are hashed relative to the source folder, so a fresh clone
# in CI reuses what the last build compiled.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
cmake --preset "$preset" "${launcher[@]}" "$@" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
