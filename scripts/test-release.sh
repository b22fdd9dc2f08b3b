#!/usr/bin/env bash
# Runs the README's test command on another Debian release, inside a root of that release made
# by debian-root.sh: .ci/run proves Debian 13 this way. Run as root. The test presets may be
# named as to test.sh. Usage: test-release.sh RELEASE [FIRST SECOND]
#
# The root is kept between runs (in $ORVANEL_ROOT_CACHE, default /var/cache/orvanel/roots), so
# the packages that set-up installed there stay; the source is copied in afresh every time and
# built from nothing. ORVANEL_FRESH_ROOT=1 starts from a new minimal root instead.
# ORVANEL_CTEST_JOBS is passed on (test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || [ $# -eq 3 ] || { echo "usage: test-release.sh RELEASE [FIRST SECOND]" >&2; exit 2; }
release=$1
shift
cache=${ORVANEL_ROOT_CACHE:-/var/cache/orvanel/roots}
root="$cache/$release-test"

if [ -n "${ORVANEL_FRESH_ROOT:-}" ] || [ ! -x "$root/bin/bash" ]; then
    bash scripts/debian-root.sh make "$release" "$root"
fi

bash scripts/debian-root.sh source "$root/root/orvanel"

echo "== the test command on Debian $(cat "$root/etc/debian_version") ($release)"
bash scripts/debian-root.sh run "$root" env ORVANEL_CTEST_JOBS="${ORVANEL_CTEST_JOBS:-}" \
    bash -c 'cd /root/orvanel && bash scripts/test.sh "$@"' test "$@"
