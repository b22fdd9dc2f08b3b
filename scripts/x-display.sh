#!/usr/bin/env bash
# Prints the first X display number from FIRST (default 99) that no X server on this machine
# holds, for xvfb-run -n. A server in a Debian root (scripts/debian-root.sh) writes its lock file
# in the root's own /tmp, which xvfb-run -a cannot see, but it shares this machine's network and
# so its abstract socket, which a second server of that number then fails to take.
#
#   x-display.sh [FIRST]
set -euo pipefail
n=${1:-99}
taken() {
    [ -e "/tmp/.X$1-lock" ] || grep -Eq "@?/tmp/\.X11-unix/X$1\$" /proc/net/unix
}
while taken "$n"; do
    n=$((n + 1))
done
echo "$n"
