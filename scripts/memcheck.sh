#!/usr/bin/env bash
# Runs the real program under valgrind's memcheck on a private Xvfb with a window manager (the
# X11 session of the end-to-end tests), until it has drawn the fountain and a later frame, closes
# it with a close request as a user would, and fails on any memory error or definite leak (the
# driver's own are suppressed by tests/sanitizers/valgrind.supp): tests/e2e/memcheck.py. Slow:
# llvmpipe under valgrind takes a minute or two. Usage: bash scripts/memcheck.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build >/dev/null
exec /usr/bin/python3 -m tests.e2e.memcheck build/orvanel
