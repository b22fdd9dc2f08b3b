#!/usr/bin/env bash
# Installs the Debian packages Orvanel needs, and only those that are missing: on a machine that
# has them all it returns at once. Run as root (or with sudo available).
#
#   setup.sh          everything the test command needs: build, run, the test tools, and the
#                     browser tests' npm packages (tests/web/package.json) in tests/web/node_modules
#   setup.sh --run    only what run.sh needs: build and run the program, Xvfb for the headless run
#   setup.sh --package  what package.sh needs: build the program, make and check its package
#   setup.sh --windows  what package-windows.sh needs: the libraries' Debian sources, mingw-w64
#   setup.sh --web    what web.sh needs: build the browser build and serve it
#   setup.sh SET --list   prints the set's package names, one a line, and installs nothing
#                         (buildinfo.sh records their versions beside a release)
#
# run.sh asks for the lean set; test.sh, stress-e2e.sh, perf.sh and the pictures ask for all.
set -euo pipefail

# Debian 13 and later ship GLFW 3.4, which opens its window on Wayland too; Debian 12's GLFW 3.3
# speaks X11 only, so what is for Wayland alone is installed only from 13 on.
glfw_wayland=""
if [ "$(. /etc/os-release && echo "${VERSION_ID:-99}" | cut -d. -f1)" -ge 13 ]; then
    glfw_wayland=yes
fi

# Whether tests/web/node_modules holds exactly the npm packages of tests/web/package-lock.json,
# as npm's own record of what it installed there says.
web_tests="$(dirname "$0")/../tests/web"
npm_packages_installed() {
    command -v python3 >/dev/null && python3 - "$web_tests" <<'PY'
import json, os, sys
def packages(path):
    with open(path) as f:
        return {k: (v.get("version"), v.get("integrity"))
                for k, v in json.load(f)["packages"].items() if k}
try:
    same = packages(os.path.join(sys.argv[1], "package-lock.json")) == \
        packages(os.path.join(sys.argv[1], "node_modules", ".package-lock.json"))
except (OSError, ValueError, KeyError):
    same = False
sys.exit(0 if same else 1)
PY
}

# Building the program; with GLFW 3.4 it checks a Wayland session through libwayland-client,
# found by pkg-config.
build_packages=(
    g++ make cmake
    libglfw3-dev libglew-dev libfreeimage-dev libglm-dev
    ${glfw_wayland:+libwayland-dev pkg-config}
)

# Running it, on a display or headless.
run_packages=(
    "${build_packages[@]}"
    # a real OpenGL 4.5 context without a GPU: Mesa's llvmpipe under Xvfb; xdpyinfo asks
    # whether a display answers
    xvfb xauth x11-utils libgl1-mesa-dri libglx-mesa0
    # GLFW 3.4 (Debian 13) decorates its Wayland windows through libdecor, which is installed
    # without a plugin when recommends are left out, and then says so on stderr at every start
    libdecor-0-plugin-1-cairo
)

# Making the Debian package: CPack reads the libraries with file and dpkg-shlibdeps, and
# lintian checks the result.
package_packages=(
    "${build_packages[@]}"
    dpkg-dev file lintian
)

# Making the Windows zip: mingw-w64 builds the libraries from the Debian sources that apt-get
# source fetches and dpkg-source unpacks (xz and the archive keys for both); make_icon is built
# for this machine with the build set; python3 writes the zip.
windows_packages=(
    "${build_packages[@]}"
    mingw-w64 dpkg-dev xz-utils debian-archive-keyring python3
)

# The browser build: emscripten (with its own clang and node; GLFW is part of it), the two
# header-only libraries it takes from Debian, and Python's web server to serve the site.
web_packages=(
    cmake make emscripten libglm-dev libstb-dev python3
)

# Testing and measuring, on top of the above.
test_packages=(
    "${web_packages[@]}"
    pkg-config libgtest-dev
    # the browser tests in three engines, WebGL2 on the CPU in each: headless Chromium
    # (SwiftShader) through its DevTools protocol, headless Firefox ESR (llvmpipe) through its
    # WebDriver BiDi, both over python3-websocket; WebKitGTK's MiniBrowser through
    # WebKitWebDriver, which webkit2gtk-driver brings
    chromium python3-websocket firefox-esr webkit2gtk-driver
    # npm, for the accessibility engine those tests load into the page, where it is to be
    # installed (a node that brings its own npm needs no other)
    $(npm_packages_installed || command -v npm >/dev/null || echo npm)
    # the same sources are built several times a run: compile each only once
    ccache
    # driving the real window as a person would: window manager, keys, screenshots; the
    # end-to-end runs go under pytest (tests/e2e/run.py)
    openbox xdotool wmctrl imagemagick python3 python3-pytest
    # the Windows build checked with the cross compiler, its resources and the release zip run
    # under wine; wrestool reads the icon and version out of the executable
    "${windows_packages[@]}" wine wine64 icoutils
    # memory checks
    valgrind
    # the driver matrix: zink runs on lavapipe, Vulkan on the CPU; the ES-only stack's stand-in
    # vendor libraries are built against the GL dispatcher's vendor interface
    mesa-vulkan-drivers libglvnd-dev libegl-dev
    # the releases built twice under different paths, times, time zones, locales and umasks:
    # reprotest varies them (faketime for the time, locales-all for a locale other than C),
    # diffoscope shows what differs
    reprotest diffoscope-minimal faketime locales-all
    # the scaling plot of scripts/perf.sh and the pictures of docs/how-it-works.md, whose words
    # are set in DejaVu Sans
    gnuplot-nox fonts-dejavu-core
    # Wayland end to end: a compositor that needs no GPU, and its screenshots
    sway grim
    # GNOME's and KDE's compositors in D-Bus sessions of their own; mutter's screen cast goes
    # through PipeWire and is read with GStreamer, its D-Bus interfaces from Python; weston
    # without an input seat
    ${glfw_wayland:+mutter kwin-wayland dbus-daemon dbus-bin pipewire-bin wireplumber}
    ${glfw_wayland:+gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base python3-gi}
    ${glfw_wayland:+weston}
)

list=""
if [ "${2:-}" = --list ]; then
    list=yes
fi
case "${1:-}" in
--list) packages=("${run_packages[@]}" "${test_packages[@]}") list=yes ;;
--run) packages=("${run_packages[@]}") ;;
--package) packages=("${package_packages[@]}") ;;
--windows) packages=("${windows_packages[@]}") ;;
--web) packages=("${web_packages[@]}") ;;
"") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: setup.sh [--run | --package | --windows | --web] [--list]" >&2
    exit 2
    ;;
esac

if [ -n "$list" ]; then
    printf '%s\n' "${packages[@]}" | LC_ALL=C sort -u
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    case " ${missing[*]} " in *" $p "*) continue ;; esac  # sets share the build packages
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "setup: run as root to install packages" >&2; exit 1; }
        sudo=sudo
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser tests' npm packages, at the exact versions of tests/web/package-lock.json, again
# whenever they differ from what npm installed.
if [ -z "${1:-}" ] && ! npm_packages_installed; then
    echo "setup: installing the browser tests' npm packages (tests/web/package-lock.json)"
    (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
