#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Orvanel needs, and only those
# that are missing: on a machine that has them all it returns at once. Called by run.sh and
# test.sh; run it as root (or with sudo available).
set -euo pipefail

packages=(
    # build
    g++ make cmake pkg-config
    libglfw3-dev libglew-dev libfreeimage-dev libglm-dev libgtest-dev
    # a real OpenGL 4.5 context without a GPU: Mesa's llvmpipe under Xvfb
    xvfb xauth x11-utils libgl1-mesa-dri libglx-mesa0
    # driving the real window as a person would: window manager, keys, screenshots
    openbox xdotool wmctrl imagemagick python3
    # the Windows resource path, cross-compiled and run under wine
    mingw-w64 wine wine64
    # memory checks
    valgrind
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: run as root to install packages" >&2; exit 1; }
    sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
