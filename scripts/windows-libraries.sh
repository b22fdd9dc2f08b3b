#!/usr/bin/env bash
# The libraries of the Windows build, made on Debian: zlib, libpng, FreeImage, GLEW and GLFW
# compiled with mingw-w64 from this release's own Debian source packages (fetched with apt-get
# source from the archive this machine's apt uses, through a private list: no system change),
# GLM's headers from Debian's libglm-dev, the licence text of each and of the compiler's runtime,
# and a CMake toolchain file that finds them. Called by scripts/package-windows.sh.
#
#   windows-libraries.sh CACHE_DIR    prints the folder that holds them:
#       mingw.cmake     the toolchain file (the folder may be moved: it finds prefix/ beside it)
#       prefix/         include/, lib/ (static GLFW, GLEW, zlib, libpng; FreeImage's import
#                       library), bin/FreeImage.dll, share/cmake/glm
#       licences/       one text per library that goes into the program
#       sources.txt     each Debian source package built, its version and its .dsc's sha256
#
# Built once per Debian release and version of this script, in CACHE_DIR/<release>-<hash>, and
# kept: later calls print the folder at once. It is built beside that folder and renamed into
# it, so an interrupted build never looks finished. Needs mingw-w64, cmake, dpkg-dev (dpkg-source)
# and libglm-dev; progress goes to stderr.
set -euo pipefail
# Every list of files this script hands to a tool is named explicitly or sorted in the C locale:
# bash sorts globs and ls its output by the locale's collation, and the order of the objects
# given to the linker lays out FreeImage.dll's code (fr_FR.UTF-8 puts png.o after pngmem.o).
# ccache counts the locale's variables in its key, so they are all set alike: a build in another
# locale then reuses the compiles of this one.
for variable in $(compgen -v LC_) LANGUAGE; do
    unset "$variable"
done
export LANG=C LC_ALL=C

if [ $# -ne 1 ]; then
    echo "usage: windows-libraries.sh CACHE_DIR" >&2
    exit 2
fi
scripts=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
cache=$(cd "$1" && pwd)

fail() {
    echo "windows-libraries: $*" >&2
    exit 1
}

note() {
    echo "windows-libraries: $*" >&2
}

for tool in x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++ x86_64-w64-mingw32-ar apt-get \
    dpkg-source cmake; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh --windows installs it)"
done

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$release" ] || fail "this machine names no Debian release"
key=$release-$(sha256sum "$0" | cut -c1-12)
out=$cache/$key
if [ -f "$out/.ready" ]; then
    echo "$out"
    exit 0
fi

work=$out.partial
prefix=$work/prefix
cross=(x86_64-w64-mingw32-gcc -O2 -w)
crossxx=(x86_64-w64-mingw32-g++ -O2 -w)
# Through ccache where it is installed (the test set has it): a second build of the same sources,
# such as the release test's in another locale, then compiles nothing again. The compiles below
# name every path relative to their source folder, so they hit the cache from any build folder;
# no CCACHE_BASEDIR, which would rewrite the compiler's command line and so make the bytes depend
# on whether ccache is installed. GLFW's CMake build names absolute paths and is compiled anew.
launcher=()
if command -v ccache >/dev/null; then
    cross=(ccache "${cross[@]}") crossxx=(ccache "${crossxx[@]}")
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
    unset CCACHE_BASEDIR
fi

# --- Debian's sources --------------------------------------------------------------------------

fetch_sources() {
    local apt=$work/apt mirror
    mirror=$(bash "$scripts/debian-mirror.sh" "$release") || fail "cannot tell which Debian archive to use"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources" "$work/src"
    # The other release this project builds on is listed too, as a second choice (see
    # fetch_source).
    local suites=$release other
    for other in bookworm trixie; do
        [ "$other" = "$release" ] || suites+=" $other"
    done
    cat >"$apt/sources/debian.sources" <<SOURCES
Types: deb-src
URIs: $mirror
Suites: $suites
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    apt-get "${apt_options[@]}" update -qq >"$work/update.log" 2>&1 ||
        fail "apt-get cannot read the source lists of $mirror: see $work/update.log"
    local package
    for package in zlib libpng1.6 glfw3 glew freeimage; do
        fetch_source "$package"
    done
    # What was built, for the release's record (buildinfo.sh): name, version, the .dsc's sha256.
    local dsc
    for dsc in "$work"/src/*.dsc; do
        awk -v sum="$(sha256sum "$dsc" | cut -d' ' -f1)" \
            '/^Source:/ { name = $2 } /^Version:/ { version = $2 }
             END { print name " (= " version ") " sum }' "$dsc"
    done >"$work/sources.txt"
}

# fetch_source PACKAGE: this release's source of PACKAGE. An index can list a stable update whose
# files a mirror does not carry (seen: Debian 13's zlib and libpng updates); then the newest
# version that the archive does serve, this release's or the other one's, is built, and the build
# says which.
fetch_source() {
    local package=$1 log=$work/source-$1.log version
    (cd "$work/src" && apt-get "${apt_options[@]}" source -qq "$package/$release" >"$log" 2>&1) &&
        return
    for version in $(apt-cache "${apt_options[@]}" showsrc "$package" |
        awk '/^Version:/ { print $2 }' | sort -rV); do
        if (cd "$work/src" && apt-get "${apt_options[@]}" source -qq "$package=$version" \
            >>"$log" 2>&1); then
            note "$package: the archive does not serve $release's source; built from $version"
            return
        fi
    done
    fail "apt-get source $package failed ($(grep -m 1 '^E:' "$log")): see $log"
}

source_dir() {
    local dir
    dir=$(find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n 1)
    [ -n "$dir" ] || fail "no $1 source in $work/src"
    echo "$dir"
}

# --- the libraries -----------------------------------------------------------------------------

# Each source folder is $work/src/NAME-VERSION, so ../../prefix/include is $prefix/include.
build_zlib_and_png() {
    local dir
    local dir zlib=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast
        inflate inftrees trees uncompr zutil)
    local png=(png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans
        pngwio pngwrite pngwtran pngwutil)
    dir=$(source_dir zlib)
    (cd "$dir" && for f in "${zlib[@]}"; do "${cross[@]}" -c $f.c -o $f.o || exit 1; done &&
        x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" "${zlib[@]/%/.o}" &&
        cp zlib.h zconf.h "$prefix/include/") || fail "zlib does not build"
    licence zlib "$dir/LICENSE"
    dir=$(source_dir libpng1.6)
    (cd "$dir" && cp scripts/pnglibconf.h.prebuilt pnglibconf.h &&
        for f in "${png[@]}"; do
            "${cross[@]}" -I ../../prefix/include -c $f.c -o $f.o || exit 1
        done &&
        x86_64-w64-mingw32-ar rcs "$prefix/lib/libpng.a" "${png[@]/%/.o}" &&
        cp png.h pngconf.h pnglibconf.h "$prefix/include/") || fail "libpng does not build"
    licence libpng "$dir/LICENSE"
}

# FreeImage as a DLL, as Windows programs use it: its DllMain initialises the library, which a
# static FreeImage would leave to the program. Only the plugins that need no further library are
# built and registered; PNG, the sprite's format, is one of them. zlib and libpng go into the DLL.
build_freeimage() {
    local dir needs_more='Plugin(JPEG|JNG|MNG|TIFF|G3|EXR|J2K|JP2|RAW|WebP|JXR)|MNGHelper|J2KHelper|TIFFLogLuv|XTIFF'
    dir=$(source_dir freeimage)
    sed -i -E '/AddNode\(Init(JPEG|JNG|MNG|TIFF|G3|EXR|J2K|JP2|RAW|WEBP|JXR)\)/d' \
        "$dir/Source/FreeImage/Plugin.cpp"
    mkdir -p "$dir/objects"
    local file objects=()
    for file in $(cd "$dir" && ls Source/FreeImage/*.c Source/FreeImage/*.cpp Source/Metadata/*.cpp \
        Source/FreeImageToolkit/*.cpp | grep -Ev "$needs_more" | sort); do
        local compiler=("${crossxx[@]}" -std=c++11)
        [ "${file##*.}" = c ] && compiler=("${cross[@]}")
        (cd "$dir" && "${compiler[@]}" -DFREEIMAGE_EXPORTS -I Source -I Source/Metadata \
            -I Source/FreeImageToolkit -I ../../prefix/include -c "$file" \
            -o "objects/$(basename "$file").o") || fail "FreeImage: $file does not build"
        objects+=("$dir/objects/$(basename "$file").o")
    done
    # Linked in the order of the objects' names in the C locale (what a glob gives there).
    mapfile -t objects < <(printf '%s\n' "${objects[@]}" | sort)
    # No timestamp in the header and no symbols, and linked under its bare name, from which the
    # linker derives the DLL's base address: the same sources give the same bytes wherever the
    # cache is.
    (cd "$prefix/bin" && x86_64-w64-mingw32-g++ -shared -s -static-libgcc -static-libstdc++ \
        -Wl,--no-insert-timestamp -o FreeImage.dll "${objects[@]}" \
        "$prefix/lib/libpng.a" "$prefix/lib/libz.a" \
        -Wl,--out-implib,"$prefix/lib/libFreeImage.dll.a" -Wl,-Bstatic -lwinpthread) ||
        fail "FreeImage.dll does not link"
    cp "$dir/Source/FreeImage.h" "$prefix/include/"
    licence FreeImage "$dir/license-fi.txt"  # of its two licences, the FreeImage Public License
}

# GLEW statically, under both names CMake's FindGLEW looks for with mingw-w64: glew32s.lib
# (CMake 3.25, Debian 12) and libglew32s.a (CMake 3.31, Debian 13).
build_glew() {
    local dir
    dir=$(source_dir glew)
    (cd "$dir" && "${cross[@]}" -DGLEW_STATIC -I include -c src/glew.c -o glew.o &&
        x86_64-w64-mingw32-ar rcs "$prefix/lib/libglew32s.a" glew.o &&
        cp "$prefix/lib/libglew32s.a" "$prefix/lib/glew32s.lib") || fail "GLEW does not build"
    mkdir -p "$prefix/include/GL"
    cp "$dir/include/GL/glew.h" "$dir/include/GL/wglew.h" "$prefix/include/GL/"
    licence GLEW "$dir/LICENSE.txt"
}

build_glfw() {
    local dir
    dir=$(source_dir glfw3)
    cmake -S "$dir" -B "$work/glfw-build" -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DGLFW_BUILD_EXAMPLES=OFF \
        -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF "${launcher[@]}" >"$work/glfw.log" 2>&1 &&
        cmake --build "$work/glfw-build" -j"$(nproc)" >>"$work/glfw.log" 2>&1 &&
        cmake --install "$work/glfw-build" >>"$work/glfw.log" 2>&1 ||
        fail "GLFW does not build: see $work/glfw.log"
    licence GLFW "$dir/LICENSE.md"
}

# GLM is headers only: Debian's copy with its CMake package serves as it is.
add_glm() {
    cp -r /usr/include/glm "$prefix/include/"
    mkdir -p "$prefix/share/cmake"
    cp -r /usr/share/cmake/glm "$prefix/share/cmake/" || fail "GLM's CMake package is missing"
    licence GLM /usr/share/doc/libglm-dev/copyright
}

# What the compiler links into every program statically: the C runtime start-up and winpthreads
# of mingw-w64, and GCC's libgcc and libstdc++. Their texts are the Debian packages' own.
add_runtime_licences() {
    licence mingw-w64-runtime "$(package_copyright x86_64-w64-mingw32-gcc libmingw32.a)"
    licence GCC-runtime "$(package_copyright x86_64-w64-mingw32-g++ libstdc++.a)"
}

# package_copyright COMPILER FILE: the copyright file of the Debian package that holds the
# library FILE as COMPILER finds it.
package_copyright() {
    local file package
    file=$(realpath "$("$1" -print-file-name="$2")")
    package=$(dpkg-query -S "$file" | head -n 1 | cut -d: -f1) || fail "no package holds $file"
    echo "/usr/share/doc/$package/copyright"
}

# licence NAME FILE: the text of NAME's licence, as licences/NAME.txt.
licence() {
    [ -s "$2" ] || fail "$1's licence text $2 is missing"
    cp "$2" "$work/licences/$1.txt"
}

write_toolchain() {
    cat >"$work/mingw.cmake" <<'TOOLCHAIN'
# Cross-compiling for 64-bit Windows with mingw-w64, against the libraries in prefix/ beside this
# file (made by scripts/windows-libraries.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_CURRENT_LIST_DIR}/prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
}

rm -rf "$work"
mkdir -p "$prefix/lib" "$prefix/include" "$prefix/bin" "$work/licences"
note "fetching Debian's sources of zlib, libpng, FreeImage, GLEW and GLFW ($release)"
fetch_sources
note "building them for Windows (once; kept in $out)"
write_toolchain
build_zlib_and_png
build_freeimage
build_glew
build_glfw
add_glm
add_runtime_licences
# Only what the program's build needs stays: the sources and objects go.
rm -rf "$work/src" "$work/apt" "$work/glfw-build"
touch "$work/.ready"
for old in "$cache/$release"-*; do
    [ "$old" = "$work" ] || rm -rf "$old"  # earlier versions of this script's build
done
mv "$work" "$out"
echo "$out"
