#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Xvfb. Exits non-zero on
# any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure
