#!/usr/bin/env bash
# Builds the Debian package dist/orvanel_<version>_<arch>.deb with CPack, for the Debian release
# it runs on (the dependencies are read from what the executable links here), and checks it with
# lintian: any error fails. The same commit gives the same bytes wherever and whenever it is built
# (see "Reproducible releases" in the README); dist/ gets a record of what the build used beside
# the package (buildinfo.sh). Installs what is missing first; run as root or with sudo available.
#
#   package.sh [BUILD_DIR]                default build-package/, for this machine's architecture
#   package.sh --arch arm64 [BUILD_DIR]   default build-package-arm64/: cross-built with Debian's
#                                         cross toolchain over scripts/arm64.sh's sysroot, for a
#                                         Raspberry Pi 4, 400 or 5 on the same Debian release
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package

# Every date in the package is the commit's: CPack dates the ar members, the gzip headers and the
# files of data.tar from SOURCE_DATE_EPOCH. The modes of data.tar's files and folders are set by
# the install rules (cmake/Install.cmake), the order by CPack, which sorts the files it packs.
SOURCE_DATE_EPOCH=$(bash scripts/source-date.sh)
export SOURCE_DATE_EPOCH

arch=$(dpkg --print-architecture)
if [ "${1:-}" = "--arch" ]; then
    arch=${2:?package: --arch needs an architecture}
    shift 2
fi
case $arch in
"$(dpkg --print-architecture)") build=${1:-build-package} cross=() ;;
arm64)
    build=${1:-build-package-arm64}
    sysroot=$(bash scripts/arm64.sh sysroot)
    cross=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/arm64.cmake"
        -DORVANEL_ARM64_SYSROOT="$sysroot" -DORVANEL_PACKAGE_ARCHITECTURE=arm64)
    ;;
*) echo "package: no cross build for $arch (arm64 is the one there is)" >&2; exit 2 ;;
esac

# Debian's own hardening flags for the target, as a package built by Debian's tools would have.
flags() {
    dpkg-architecture -a"$arch" -c dpkg-buildflags --get "$1" 2>/dev/null
}
configure() {
    CXXFLAGS=$(flags CXXFLAGS) CPPFLAGS=$(flags CPPFLAGS) LDFLAGS=$(flags LDFLAGS) \
        cmake --preset build-package -B "$build" "${cross[@]}" "$@" >/dev/null  # CMakePresets.json
}
configure
cmake --build "$build" -j"$(nproc)" --target orvanel orvanel_desktop_files orvanel_package_doc \
    >/dev/null

# What the cross-built executable links, answered by dpkg-shlibdeps from the sysroot's packages'
# symbols and shlibs files (scripts/arm64.sh gathers them), as CPack does here for a native build.
if [ ${#cross[@]} -gt 0 ]; then
    shlibs=$(mktemp -d)
    mkdir -p "$shlibs/debian"
    printf 'Source: orvanel\n\nPackage: orvanel\nArchitecture: %s\n' "$arch" >"$shlibs/debian/control"
    depends=$(cd "$shlibs" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O -S"$sysroot" \
        "$OLDPWD/$build/orvanel" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
    rm -rf "$shlibs"
    [ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
    configure -DORVANEL_PACKAGE_DEPENDS="$depends"
fi

mkdir -p dist
rm -f dist/orvanel_*_"$arch".deb dist/orvanel_*_"$arch".buildinfo
dist=$PWD/dist
# The ar members (debian-binary, control.tar.gz, data.tar.gz) carry the modes of the files CPack
# writes for them, which the umask would decide: it is set here, for those alone.
# CPack works in a folder of each architecture's own: .ci/run builds the two packages at once.
(cd "$build" && umask 022 && cpack -G DEB -B "$dist/cpack-$arch" >/dev/null) ||
    { echo "package: cpack failed" >&2; exit 1; }
mv dist/cpack-"$arch"/orvanel_*.deb dist/
rm -rf dist/cpack-"$arch"
deb=$(ls dist/orvanel_*_"$arch".deb)
echo "package: built $deb"
# The record of what the build used lists this machine's packages: the cross build's sysroot is
# not among them, so only the native package gets one.
if [ ${#cross[@]} -eq 0 ]; then
    bash scripts/buildinfo.sh package "${deb%.deb}.buildinfo" "$deb"
    echo "package: recorded what it was built with in ${deb%.deb}.buildinfo"
fi
dpkg-deb -f "$deb" Depends | sed 's/^/package: depends on /'

# Errors fail; the warnings and notes are printed, with the ones we keep explained in the README.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges") || true
[ -z "$lintian_out" ] || echo "$lintian_out" | sed 's/^/package: lintian: /'
if grep -q '^E:' <<<"$lintian_out"; then
    echo "package: lintian reports errors" >&2
    exit 1
fi
