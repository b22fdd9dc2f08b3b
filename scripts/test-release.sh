#!/usr/bin/env bash
# Runs the README's test command on another Debian release, inside a root of that release made
# by debian-root.sh: .ci/run proves Debian 13 this way. Run as root. Usage: test-release.sh RELEASE
#
# The root is kept between runs (in $ORVANEL_ROOT_CACHE, default /var/cache/orvanel/roots), so
# the packages that set-up installed there stay; the source is copied in afresh every time and
# built from nothing. ORVANEL_FRESH_ROOT=1 starts from a new minimal root instead;
# ORVANEL_SKIP_WINDOWS_RELEASE, a reason, leaves the Windows release tests out there (.ci/run runs
# them once, on the machine itself); ORVANEL_SKIP_SITE_TWICE, a reason, the site's second build;
# ORVANEL_SKIP_X11_SANITIZED, a reason, the X11 scenarios' sanitizer run. The root's X servers
# count from ORVANEL_ROOT_XVFB_FIRST (default 199), away from the machine's own, which start from
# 99: .ci/run may run both at once, and the root cannot see the machine's lock files.
# ORVANEL_CTEST_JOBS is passed on (test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: test-release.sh RELEASE" >&2; exit 2; }
release=$1
cache=${ORVANEL_ROOT_CACHE:-/var/cache/orvanel/roots}
root="$cache/$release-test"

if [ -n "${ORVANEL_FRESH_ROOT:-}" ] || [ ! -x "$root/bin/bash" ]; then
    bash scripts/debian-root.sh make "$release" "$root"
fi

bash scripts/debian-root.sh source "$root/root/orvanel"

echo "== the test command on Debian $(cat "$root/etc/debian_version") ($release)"
bash scripts/debian-root.sh run "$root" \
    env ORVANEL_SKIP_WINDOWS_RELEASE="${ORVANEL_SKIP_WINDOWS_RELEASE:-}" \
    ORVANEL_SKIP_SITE_TWICE="${ORVANEL_SKIP_SITE_TWICE:-}" \
    ORVANEL_SKIP_X11_SANITIZED="${ORVANEL_SKIP_X11_SANITIZED:-}" \
    ORVANEL_XVFB_FIRST="${ORVANEL_ROOT_XVFB_FIRST:-199}" ORVANEL_CTEST_JOBS="${ORVANEL_CTEST_JOBS:-}" \
    bash -c 'cd /root/orvanel && bash scripts/test.sh'
