#!/usr/bin/env bash
# Configures and builds Orvanel into build/ (or the folder given as $1, with any further CMake
# options after it). Called by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
# With ccache (the test set installs it) a rebuild of unchanged sources costs next to nothing,
# also from another checkout: paths are hashed relative to the source folder, so a fresh clone
# in CI reuses what the last build compiled.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
