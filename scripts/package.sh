#!/usr/bin/env bash
# Builds the Debian package dist/orvanel_<version>_<arch>.deb with CPack, for the Debian release
# it runs on (the dependencies are read from what the executable links here), and checks it with
# lintian: any error fails. Installs what is missing first; run as root or with sudo available.
#
#   package.sh [BUILD_DIR]    default build-package/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package

build=${1:-build-package}
# Debian's own hardening flags, as a package built by Debian's tools would have them.
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS) CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS) \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake --preset build-package -B "$build" >/dev/null  # CMakePresets.json; in $build
cmake --build "$build" -j"$(nproc)" --target orvanel orvanel_desktop_files orvanel_package_doc \
    >/dev/null

mkdir -p dist
rm -f dist/orvanel_*.deb
dist=$PWD/dist
(cd "$build" && cpack -G DEB -B "$dist/cpack" >/dev/null) ||
    { echo "package: cpack failed" >&2; exit 1; }
mv dist/cpack/orvanel_*.deb dist/
rm -rf dist/cpack
deb=$(ls dist/orvanel_*.deb)
echo "package: built $deb"
dpkg-deb -f "$deb" Depends | sed 's/^/package: depends on /'

# Errors fail; the warnings and notes are printed, with the ones we keep explained in the README.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges") || true
[ -z "$lintian_out" ] || echo "$lintian_out" | sed 's/^/package: lintian: /'
if grep -q '^E:' <<<"$lintian_out"; then
    echo "package: lintian reports errors" >&2
    exit 1
fi
