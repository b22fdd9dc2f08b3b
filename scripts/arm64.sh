#!/usr/bin/env bash
# Orvanel for 64-bit ARM (Raspberry Pi 4, 400 and 5) from an x86-64 Debian machine: Debian's cross
# toolchain over an arm64 sysroot, and qemu-user for everything arm64 that runs here. Run as root;
# installs what is missing. Called by .ci/run and by package.sh --arch arm64.
#
#   arm64.sh tools            installs what the others need on this machine, and only that
#   arm64.sh sysroot          prints the sysroot of this machine's release, made once
#   arm64.sh test [DIR]       cross-builds the tests into DIR (default build-arm64) and runs the
#                             pure and the ES GL tests under qemu-user and Xvfb
#   arm64.sh root-test DEB    installs DEB with apt into a fresh arm64 root of this machine's
#                             release and starts `orvanel` from the PATH: under a driver limited
#                             like a Pi's it must fall back to ES, open its window, draw and exit
#                             0 on a close request; with ES 2.0 only, give its one line and 1
#   arm64.sh root-window ROOT the second half of root-test, on the X server of xvfb.sh
#
# The sysroot is the arm64 packages below and everything they depend on, from this machine's apt
# sources, extracted into a folder by mmdebstrap: no chroot or change to this machine's own apt.
# It and the arm64 root are kept in $ORVANEL_ARM64_CACHE (default /var/cache/orvanel/arm64), like
# the Debian roots of debian-root.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD
cache=${ORVANEL_ARM64_CACHE:-/var/cache/orvanel/arm64}
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

die() {
    echo "arm64: $*" >&2
    exit 1
}

# The cross compiler, qemu-user with its binfmt entry (so CMake's emulator and the arm64 root's
# chroot can start arm64 programs), and the X tools of the root test.
need_tools() {
    local missing=()
    command -v aarch64-linux-gnu-g++ >/dev/null || missing+=(crossbuild-essential-arm64)
    command -v qemu-aarch64-static >/dev/null || missing+=(qemu-user-static binfmt-support)
    command -v mmdebstrap >/dev/null || missing+=(mmdebstrap)
    command -v arch-test >/dev/null || missing+=(arch-test)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "arm64: installing ${missing[*]}" >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null
    fi
    [ -e /proc/sys/fs/binfmt_misc/register ] ||
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    [ -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ] || update-binfmts --enable qemu-aarch64 >/dev/null
}

# What the cross build links and its tests load: the four libraries with their headers, GoogleTest,
# the C and C++ libraries' development files of the cross compiler's version, and Mesa's
# software driver for the GL tests under qemu.
sysroot_packages() {
    local gcc
    gcc=$(aarch64-linux-gnu-g++ -dumpversion | cut -d. -f1)
    echo libglfw3-dev libglew-dev libfreeimage-dev libglm-dev libgtest-dev libgl-dev libegl-dev \
        libc6-dev "libstdc++-$gcc-dev" libgl1-mesa-dri libglx-mesa0 libegl-mesa0
}

# This machine's apt source lists, file by file, where apt's configuration says they are: the
# sysroot's packages come from the archives, suites and updates that the cross toolchain came from.
host_sources() {
    local list=/etc/apt/sources.list parts=/etc/apt/sources.list.d
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    [ ! -s "$list" ] || echo "$list"
    ls "${parts%/}"/*.list "${parts%/}"/*.sources 2>/dev/null || true
}

# The packages and what they depend on, extracted (not installed) by mmdebstrap into the sysroot,
# with Debian's usr-merge (/lib a link to /usr/lib, which the linker follows for the few absolute
# paths: ld-linux, the libc linker script). Their symbols and shlibs files are gathered in the
# sysroot's DEBIAN folder, where dpkg-shlibdeps -S finds what each library needs as a dependency
# (package.sh --arch arm64).
gather_shlibs='mkdir -p "$1/DEBIAN"
for deb in "$1"/var/cache/apt/archives/*.deb; do
    dpkg-deb --info "$deb" symbols >>"$1/DEBIAN/symbols" 2>/dev/null || true
    dpkg-deb --info "$deb" shlibs >>"$1/DEBIAN/shlibs" 2>/dev/null || true
done'

make_sysroot() {
    local root=$1 partial=$1.partial log=$cache/sysroot-$release.log
    mkdir -p "$cache"
    rm -rf --one-file-system "$partial"
    echo "arm64: making the $release sysroot (once; kept in $cache)" >&2
    # shellcheck disable=SC2046  # one word per source list
    bash scripts/debian-root.sh mmdebstrap --variant=extract --architectures=arm64 \
        --include="$(sysroot_packages | tr ' ' ,)" \
        --hook-dir=/usr/share/mmdebstrap/hooks/merged-usr --extract-hook="$gather_shlibs" \
        "$release" "$partial" $(host_sources) >"$log" 2>&1 ||
        die "mmdebstrap could not make the arm64 sysroot; see $log"
    rm -rf "$root"
    mv "$partial" "$root"
}

sysroot() {
    local root=$cache/sysroot-$release
    [ -f "$root/DEBIAN/symbols" ] || make_sysroot "$root"
    echo "$root"
}

# The pure tests and the GL tests of the ES passes, with the desktop motion test that the bit for
# bit check compares them with. The rest (the window handlers' test, the browser, Windows and
# end-to-end groups) drives this machine's own tools and windows and runs natively.
pure_tests=(CameraTest ProjectionTest RoundingTest OpenGLSupportTest ParticleVelocityTest
    AllocationCounterTest ResourceTest)
gl_tests=(OpenGLSupportGLTest SceneGLTest ParticleShadersGLTest ParticleSystemGLTest
    ClockRebaseGLTest)

run_tests() {
    local build=${1:-build-arm64} root
    root=$(sysroot)
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$checkout/cmake/toolchains/arm64.cmake" \
        -DORVANEL_ARM64_SYSROOT="$root" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANEL_BENCH=OFF \
        >/dev/null
    cmake --build "$build" -j"$(nproc)" --target "${pure_tests[@]}" "${gl_tests[@]}" \
        orvanel_snapshot >/dev/null
    local names
    names=$(printf '%s|' "${pure_tests[@]}" "${gl_tests[@]/%/ES}")
    # llvmpipe under qemu is 15 to 25 times slower than here; the tests wait for proof, not time.
    QEMU_LD_PREFIX=$root bash scripts/xvfb.sh \
        ctest --test-dir "$build" --output-on-failure --timeout 900 \
        -R "^(${names}ParticleSystemGLTest|ParticlePassesAgreeBitForBit)\$"
    picture "$build" "$root"
}

# The fountain as the arm64 program draws it through the ES fallback: orvanel_snapshot starts it
# as the program starts itself and reads back frame 40 of a run at one tick per frame (the
# fountain has risen by then; each frame costs seconds under qemu). The live
# window under qemu draws a frame in more than the particles' 1.2 s lifetime, and then shows no
# particle at all (packaging/orvanel.6 says why); one tick per frame does not depend on that.
picture() {
    local build=$1 root=$2 shot=$1/fountain-es.png pixels
    env QEMU_LD_PREFIX="$root" "${pi_like[@]}" bash scripts/xvfb.sh \
        qemu-aarch64-static -L "$root" "$build/orvanel_snapshot" "$shot" 40 ||
        die "orvanel_snapshot failed on the ES fallback"
    pixels=$(fountain_pixels "$shot")
    [ "$pixels" -ge 200 ] || die "no fountain in $shot ($pixels cyan pixels)"
    echo "arm64: the fountain through the ES fallback: $pixels cyan pixels in $shot"
}

# --- the package in a fresh arm64 root ---------------------------------------------------------

# A driver limited like a Raspberry Pi 4's: OpenGL 3.1 and OpenGL ES 3.1 without what 4.0 adds.
mapfile -t pi_like < <(grep '^[A-Z_]*=' tests/drivers/pi-like.env)

# How many pixels of the window's picture are the fountain's cyan, green and blue both bright.
fountain_pixels() {
    convert "$1" -fx '(g>0.35&&b>0.35)?1:0' -format '%[fx:round(mean*w*h)]' info:
}

# A window manager on the X server of xvfb.sh (DISPLAY), which the root's program reaches through
# the server's abstract socket, since the root's /tmp is its own.
start_wm() {
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    local deadline=$((SECONDS + 60))
    until wmctrl -m >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || die "openbox did not start on $DISPLAY"
        sleep 0.2
    done
}

stop_wm() {
    kill "$wm_pid" 2>/dev/null || true
}

# The package and what it depends on, from the archive through apt in the root; the archives
# are kept beside the root's cache, so a second run fetches nothing.
install_package() {
    local root=$1 deb=$2 archives=$cache/apt-archives-$release
    mkdir -p "$archives"
    cp "$deb" "$root/root/"
    cp "$archives"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
    bash scripts/debian-root.sh run "$root" bash -c 'apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        /root/orvanel_*_arm64.deb' >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; die "apt-get install of $(basename "$deb") failed"; }
    cp "$root"/var/cache/apt/archives/*.deb "$archives/" 2>/dev/null || true
}

# `orvanel` from the PATH inside the root, with the driver settings given, on this display.
start_in_root() {
    local root=$1
    shift
    bash scripts/debian-root.sh run "$root" env DISPLAY="$DISPLAY" "$@" \
        bash -c 'orvanel 2>/root/orvanel.err; status=$?; cat /root/orvanel.err >&2; exit $status'
}

# Where neither context can run, the one line and status 1; it also shows that the driver
# settings reach Mesa in the root.
expect_refusal() {
    local root=$1 status=0
    start_in_root "$root" MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLES_VERSION_OVERRIDE=2.0 \
        2>"$work/refusal.err" || status=$?
    grep -q '^orvanel: OpenGL 4\.0 or later is needed, the driver offers 3\.1 (.*); no OpenGL ES 3\.0 context either: ' \
        "$work/refusal.err" && [ "$status" -eq 1 ] ||
        die "with ES 2.0 only, expected the one line and status 1, got status $status: $(cat "$work/refusal.err")"
    echo "arm64: ES 2.0 only: status 1, $(cat "$work/refusal.err")"
}

# The fallback: the window shows once the ES context has passed its check. The program notices a
# close request only in a frame's event round, and only after its scene was built (a failed
# build ends it with status 1), so status 0 after the request proves the ES scene built and
# drawn. What it draws is checked in `arm64.sh test` (picture), at one tick per frame.
expect_window() {
    local root=$1 wid="" status=0
    start_in_root "$root" "${pi_like[@]}" 2>"$work/fallback.err" &
    local run=$!
    local deadline=$((SECONDS + 600))  # the program's start-up under qemu
    while [ -z "$wid" ]; do
        kill -0 "$run" 2>/dev/null ||
            { wait "$run" || true; die "orvanel ended before its window showed: $(cat "$work/fallback.err")"; }
        [ $SECONDS -lt $deadline ] || die "no window within 600 s"
        wid=$(xdotool search --onlyvisible --name '^Orvanel$' 2>/dev/null | head -n 1) || true
        sleep 0.5
    done
    echo "arm64: the window of the ES fallback is shown"
    wmctrl -i -c "$wid"
    deadline=$((SECONDS + 600))  # its first frame under qemu comes first
    while kill -0 "$run" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || die "orvanel did not end within 600 s of the close request"
        sleep 0.5
    done
    wait "$run" || status=$?
    [ "$status" -eq 0 ] ||
        die "orvanel ended with status $status on the close request: $(cat "$work/fallback.err")"
    echo "arm64: closed on request, status 0"
}

work=$checkout/build-arm64/root-test

root_test() {
    local deb root
    deb=$(realpath "$1")
    root=$cache/root-test
    rm -rf "$work"
    mkdir -p "$work"
    ORVANEL_ROOT_CACHE=$cache ORVANEL_ROOT_ARCH=arm64 bash scripts/debian-root.sh make "$release" "$root"
    install_package "$root" "$deb"
    bash scripts/xvfb.sh bash scripts/arm64.sh root-window "$root"
}

root_window() {
    start_wm
    trap stop_wm EXIT
    expect_refusal "$1"
    expect_window "$1"
}

case "${1:-}" in
tools)
    need_tools
    ;;
sysroot)
    need_tools
    sysroot
    ;;
test)
    need_tools
    run_tests "${2:-}"
    ;;
root-test)
    [ $# -eq 2 ] || die "usage: arm64.sh root-test DEB"
    need_tools
    root_test "$2"
    ;;
root-window)
    [ $# -eq 2 ] || die "usage: arm64.sh root-window ROOT"
    root_window "$2"
    ;;
*) die "usage: arm64.sh tools | sysroot | test [DIR] | root-test DEB | root-window ROOT" ;;
esac
