#!/usr/bin/env bash
# Runs CMD under a private X server, Xvfb at 1920x1080x24, as the end-to-end harness starts its
# own (tests/e2e/backends/xserver.py): the server takes the first display number that no X server
# holds (-displayfd), here or in a Debian root, whose servers share this machine's abstract
# sockets, and says which once it accepts clients; DISPLAY names it, and the server ends with CMD.
# Like the harness's servers it takes local clients without a cookie, so a Debian root's programs
# reach it too. Exits with CMD's status. Called by test.sh, arm64.sh and the pictures' scripts.
#
#   xvfb.sh CMD...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: xvfb.sh CMD..." >&2; exit 2; }
exec {numbers}< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null; true' EXIT
read -r -t 60 -u "$numbers" display ||
    { echo "xvfb: Xvfb named no display within 60 s" >&2; exit 1; }
export DISPLAY=:$display
unset XAUTHORITY
status=0
"$@" || status=$?
exit "$status"
