#!/usr/bin/env bash
# Proves the program's own sources compile for Windows: every source of the executable that a
# Windows build compiles, and its resource script, built with mingw-w64 against the headers of
# GLFW, GLEW, FreeImage and GLM (Debian's, which are the same on every platform), warnings as
# errors. Nothing is linked: that needs the four libraries built for Windows.
#
#   compile.sh SOURCE_DIR WORK_DIR [HEADER_DIR]    HEADER_DIR: where the libraries' headers
#                                                  are, /usr/include by default
#
# Run by ctest as WindowsCompileCheck (windows.cmake). Exits 0 on success and 1 with a message
# otherwise, a missing cross compiler included: the test command installs it.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: compile.sh SOURCE_DIR WORK_DIR [HEADER_DIR]" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
headers=${3:-/usr/include}

fail() {
    echo "WindowsCompileCheck: FAILED: $*" >&2
    exit 1
}

for tool in x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres; do
    command -v "$tool" >/dev/null ||
        fail "$tool is not installed (scripts/setup.sh installs mingw-w64)"
done

# Only the four libraries' headers, in a folder of their own: the rest of the Linux include
# folder (the C library, X11, GLX) must not stand in for what Windows provides. OpenGL's own
# GL/gl.h comes from mingw-w64, as it comes from the Windows SDK there.
include=$work/include
rm -rf "$include"
mkdir -p "$include/GL"
for header in GLFW glm FreeImage.h GL/glew.h GL/wglew.h; do
    [ -e "$headers/$header" ] || fail "$headers/$header is missing (the -dev packages install it)"
    cp -r "$headers/$header" "$include/$header"
done

# What the Windows build compiles, from the build's own source table (cmake/Sources.cmake).
cmake -DLIST=WINDOWS -DOUTPUT="$work/sources.txt" -P "$src/cmake/Sources.cmake" ||
    fail "cmake could not list the Windows sources from $src/cmake/Sources.cmake"
mapfile -t sources <"$work/sources.txt"
[ ${#sources[@]} -gt 0 ] || fail "no sources listed in $src/cmake/Sources.cmake"

objects=$work/objects
rm -rf "$objects"
mkdir -p "$objects"
for source in "${sources[@]}"; do
    # ORVANEL_VERSION: the build's project version, which this check does not read.
    x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -Werror -ffp-contract=off \
        -DORVANEL_VERSION='"0"' -I "$src" -isystem "$include" -c "$src/$source" \
        -o "$objects/$(echo "$source" | tr / _).o" 2>"$work/errors.txt" ||
        { cat "$work/errors.txt" >&2; fail "$source does not compile for Windows"; }
    echo "ok: $source"
done
x86_64-w64-mingw32-windres "$src/resources/orvanel.rc" -O coff -o "$objects/orvanel_rc.o" ||
    fail "windres could not compile resources/orvanel.rc"
echo "ok: resources/orvanel.rc"
echo "WindowsCompileCheck: passed (${#sources[@]} sources and the resource script)"
