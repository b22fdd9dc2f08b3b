#!/usr/bin/env bash
# Builds the whole program for Windows and runs it under wine: GLFW, GLEW and FreeImage are built
# with mingw-w64 from Debian's source packages (FreeImage with zlib and libpng only, for the one
# format the program reads), the program is linked against them, and runs on a private Xvfb,
# where wine hands OpenGL to Mesa: the window appears titled Orvanel at 800 x 600, the fountain
# is drawn, and a close request ends the program with status 0 and nothing on standard error.
#
#   wine-run.sh SOURCE_DIR WORK_DIR
#
# The libraries are built once and kept in WORK_DIR/prefix; later runs only rebuild the program.
# Needs the test command's packages (mingw-w64, wine, Xvfb, openbox, xdotool) and dpkg-dev, and
# Debian's source archive (fetched with apt-get source through a private list, no system change).
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: wine-run.sh SOURCE_DIR WORK_DIR" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
# shellcheck source=../e2e/lib.sh
source "$src/tests/e2e/lib.sh"

for tool in x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++ wine apt-get dpkg-source cmake; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

prefix=$work/prefix
cross=(x86_64-w64-mingw32-gcc -O2 -w)
crossxx=(x86_64-w64-mingw32-g++ -O2 -w)

# --- Debian's sources --------------------------------------------------------------------------

fetch_sources() {
    local apt=$work/apt release
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources" "$work/src"
    cat >"$apt/sources/debian.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $release
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    apt-get "${options[@]}" update -qq || fail "apt-get cannot read Debian's source lists"
    (cd "$work/src" && apt-get "${options[@]}" source -qq zlib libpng1.6 glfw3 glew freeimage \
        >"$work/source.log" 2>&1) || fail "apt-get source failed: see $work/source.log"
}

source_dir() {
    local dir
    dir=$(find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n 1)
    [ -n "$dir" ] || fail "no $1 source in $work/src"
    echo "$dir"
}

# --- the libraries -----------------------------------------------------------------------------

build_zlib_and_png() {
    local dir
    dir=$(source_dir zlib)
    (cd "$dir" && for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
        inffast inflate inftrees trees uncompr zutil; do "${cross[@]}" -c $f.c -o $f.o || exit 1; done &&
        x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" ./*.o && cp zlib.h zconf.h "$prefix/include/") ||
        fail "zlib does not build"
    dir=$(source_dir libpng1.6)
    (cd "$dir" && cp scripts/pnglibconf.h.prebuilt pnglibconf.h &&
        for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset \
            pngtrans pngwio pngwrite pngwtran pngwutil; do
            "${cross[@]}" -I "$prefix/include" -c $f.c -o $f.o || exit 1
        done &&
        x86_64-w64-mingw32-ar rcs "$prefix/lib/libpng.a" ./*.o &&
        cp png.h pngconf.h pnglibconf.h "$prefix/include/") || fail "libpng does not build"
}

# FreeImage as a DLL, as Windows programs use it: its DllMain initialises the library, which a
# static FreeImage would leave to the program. Only the plugins that need no further library are
# built and registered; PNG, the sprite's format, is one of them.
build_freeimage() {
    local dir needs_more='Plugin(JPEG|JNG|MNG|TIFF|G3|EXR|J2K|JP2|RAW|WebP|JXR)|MNGHelper|J2KHelper|TIFFLogLuv|XTIFF'
    dir=$(source_dir freeimage)
    sed -i -E '/AddNode\(Init(JPEG|JNG|MNG|TIFF|G3|EXR|J2K|JP2|RAW|WEBP|JXR)\)/d' \
        "$dir/Source/FreeImage/Plugin.cpp"
    mkdir -p "$dir/objects"
    local file
    for file in $(cd "$dir" && ls Source/FreeImage/*.c Source/FreeImage/*.cpp Source/Metadata/*.cpp \
        Source/FreeImageToolkit/*.cpp | grep -Ev "$needs_more"); do
        local compiler=("${crossxx[@]}" -std=c++11)
        [ "${file##*.}" = c ] && compiler=("${cross[@]}")
        (cd "$dir" && "${compiler[@]}" -DFREEIMAGE_EXPORTS -I Source -I Source/Metadata \
            -I Source/FreeImageToolkit -I "$prefix/include" -c "$file" \
            -o "objects/$(basename "$file").o") || fail "FreeImage: $file does not build"
    done
    x86_64-w64-mingw32-g++ -shared -static-libgcc -static-libstdc++ -o "$prefix/bin/FreeImage.dll" \
        "$dir"/objects/*.o "$prefix/lib/libpng.a" "$prefix/lib/libz.a" \
        -Wl,--out-implib,"$prefix/lib/libFreeImage.dll.a" -Wl,-Bstatic -lwinpthread ||
        fail "FreeImage.dll does not link"
    cp "$dir/Source/FreeImage.h" "$prefix/include/"
}

# GLEW statically, under the name CMake's FindGLEW looks for on Windows.
build_glew() {
    local dir
    dir=$(source_dir glew)
    "${cross[@]}" -DGLEW_STATIC -I "$dir/include" -c "$dir/src/glew.c" -o "$work/glew.o" &&
        x86_64-w64-mingw32-ar rcs "$prefix/lib/glew32s.lib" "$work/glew.o" ||
        fail "GLEW does not build"
    mkdir -p "$prefix/include/GL"
    cp "$dir/include/GL/glew.h" "$dir/include/GL/wglew.h" "$prefix/include/GL/"
}

build_glfw() {
    local dir
    dir=$(source_dir glfw3)
    cmake -S "$dir" -B "$work/glfw-build" -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DGLFW_BUILD_EXAMPLES=OFF \
        -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF >"$work/glfw.log" 2>&1 &&
        cmake --build "$work/glfw-build" -j"$(nproc)" >>"$work/glfw.log" 2>&1 &&
        cmake --install "$work/glfw-build" >>"$work/glfw.log" 2>&1 ||
        fail "GLFW does not build: see $work/glfw.log"
}

# GLM is headers only: Debian's copy with its CMake package serves as it is.
add_glm() {
    cp -r /usr/include/glm "$prefix/include/"
    mkdir -p "$prefix/share/cmake"
    cp -r /usr/share/cmake/glm "$prefix/share/cmake/" || fail "GLM's CMake package is missing"
}

write_toolchain() {
    cat >"$work/mingw.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
}

build_libraries() {
    rm -rf "$prefix" "$work/src"
    mkdir -p "$prefix/lib" "$prefix/include" "$prefix/bin"
    note "fetching Debian's sources"
    fetch_sources
    note "building zlib, libpng, FreeImage, GLEW and GLFW for Windows"
    build_zlib_and_png
    build_freeimage
    build_glew
    build_glfw
    add_glm
    touch "$prefix/.ready"
}

# --- the program -------------------------------------------------------------------------------

build_program() {
    local build=$work/orvanel-build
    cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DORVANEL_TESTS=OFF -DORVANEL_BENCH=OFF \
        -DGLEW_USE_STATIC_LIBS=ON -DCMAKE_CXX_FLAGS=-DGLEW_STATIC \
        "-DCMAKE_CXX_STANDARD_LIBRARIES=-lopengl32 -lgdi32 -luser32 -lshell32" \
        -DCMAKE_EXE_LINKER_FLAGS=-static >"$work/orvanel.log" 2>&1 &&
        cmake --build "$build" -j"$(nproc)" --target orvanel >>"$work/orvanel.log" 2>&1 ||
        { tail -n 30 "$work/orvanel.log" >&2; fail "orvanel.exe does not build"; }
    cp "$prefix/bin/FreeImage.dll" "$build/"
    exe=$build/orvanel.exe
}

run_program() {
    export WINEPREFIX=$work/wineprefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or the HTML engine
    start_display
    start_wm
    if [ ! -f "$WINEPREFIX/.orvanel-ready" ]; then
        note "creating the wine prefix (once)"
        timeout 240 wine wineboot --init >"$work/wineboot.log" 2>&1 || true
        timeout 60 wineserver -w || true
        touch "$WINEPREFIX/.orvanel-ready"
    fi
    printf '#!/bin/sh\nexec wine "%s"\n' "$exe" >"$work/launch.sh"
    chmod +x "$work/launch.sh"
    start_app "$work/launch.sh"
    find_window
    poll 30 "the window to be 800x600" has_geometry "800 600 * *"
    [ "$(xdotool getwindowname "$win")" = Orvanel ] || fail "the window is not titled Orvanel"
    xdotool windowfocus --sync "$win"
    xdotool key s
    local m
    m=$(settled wine 'count > 0')
    read -r width height count cx cy left top right bottom <<<"$m"
    check "$cx > $width * 0.45 && $cx < $width * 0.55 && $cy > $height / 2" \
        "the fountain is not where the camera shows it ($cx, $cy)"
    import -window "$win" "$work/fountain.png"
    note "the fountain at ($cx, $cy), ${left}..$right x ${top}..$bottom; picture in $work/fountain.png"
    wmctrl -c Orvanel
    wait_exit 30
    timeout 60 wineserver -w || true
    [ "$app_status" -eq 0 ] || fail "orvanel.exe ended with status $app_status: $(cat "$E2E_WORK/app.err")"
    [ ! -s "$E2E_WORK/app.err" ] || fail "orvanel.exe wrote to stderr: $(cat "$E2E_WORK/app.err")"
}

write_toolchain
[ -f "$prefix/.ready" ] || build_libraries
note "building orvanel.exe"
build_program
note "running orvanel.exe under wine"
run_program
note "PASS: orvanel.exe drew the fountain under wine and closed with status 0"
