#!/usr/bin/env bash
# The Windows release zip as a Windows user downloads it: scripts/package-windows.sh makes it
# twice, the second time in another folder, locale (fr_FR.UTF-8, which sorts file names another
# way), time zone and umask, with the libraries built again in a scratch cache in that locale
# (most of their compiles come from ccache), and both times the same bytes come out, or the files that
# differ are named; it is named after the version, holds the program, its DLL, README.txt and
# every licence, all dated the release's day; the record beside it names the commit, the
# libraries' Debian sources and the toolchain; and the executable carries the icon and version
# that Explorer shows. The zip is left in WORK_DIR/build/dist for the run under wine.
#
#   release.sh SOURCE_DIR WORK_DIR
#
# Run by ctest as WindowsReleaseZip (windows.cmake), the fixture of WindowsReleaseUnderWine. The
# libraries are kept between runs in $ORVANEL_WINDOWS_CACHE (default /var/cache/orvanel/windows):
# the first run builds them for several minutes.
set -euo pipefail
# A failure inside $(...) ends the script too.
shopt -s inherit_errexit

if [ $# -ne 2 ]; then
    echo "usage: release.sh SOURCE_DIR WORK_DIR" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
name=WindowsReleaseZip

# One line a step, prefixed with the test's name; the first failure ends the run.
note() {
    echo "$name: $*"
}
fail() {
    echo "$name: FAIL: $*" >&2
    exit 1
}

# A scratch folder under /tmp for the second build's libraries, removed on every way out.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-release.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM HUP
# Debian's own interpreter when there is one: a version manager's shim can take seconds.
PYTHON=$(command -v /usr/bin/python3 || command -v python3) ||
    fail "python3 is not installed (scripts/setup.sh installs it)"

command -v wrestool >/dev/null || fail "wrestool is not installed (scripts/setup.sh installs it)"

# package FOLDER [COMMAND...]: package-windows.sh into FOLDER, run through COMMAND (env, say).
package() {
    local folder=$1
    shift
    "$@" bash "$src/scripts/package-windows.sh" "$work/$folder" "$work/$folder/dist" \
        2>"$work/$folder.log" | tail -n 1 ||
        { tail -n 20 "$work/$folder.log" >&2; fail "package-windows.sh failed: see $work/$folder.log"; }
}

build_twice() {
    note "building the zip"
    zip=$(package build)
    [ -f "$zip" ] || fail "package-windows.sh printed no zip ($zip)"
    # The second libraries under /tmp, the first (by default) under /var: ld orders the import
    # table by library path, and these two sort on either side of the toolchain's /usr.
    local again libraries=$scratch/libraries-again found
    note "building it again in another folder under umask 0002, fr_FR.UTF-8 and Pacific/Auckland," \
        "the libraries too"
    # Its build folder from nothing as well: one kept from an earlier run holds that run's
    # toolchain file, in a scratch folder since removed, and CMake keeps a folder's toolchain.
    rm -rf "$libraries" "$work/build-again"
    again=$( (umask 0002 && package build-again env ORVANEL_WINDOWS_CACHE="$libraries" \
        LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 TZ=Pacific/Auckland) )
    found=$("$PYTHON" "$src/tests/release/differ.py" "$zip" "$again") ||
        fail "two builds of the same sources differ: $zip and $again:"$'\n'"$found"
    rm -rf "$libraries"
    read -r version date <"$work/build/windows/windows/release.txt"
    [ "$(basename "$zip")" = "orvanel-$version-windows-x86_64.zip" ] ||
        fail "the zip is named $(basename "$zip"), not after version $version"
    note "$(basename "$zip"): $(stat -c %s "$zip") bytes, the same bytes from both builds"
}

# The record beside the zip: the commit and the zip's checksum, each library's Debian source with
# its version, and the mingw-w64 toolchain with its version.
check_record() {
    local record=${zip%.zip}.buildinfo package commit
    [ -f "$record" ] || fail "no record of the build's inputs beside the zip ($record)"
    commit=$(git -C "$src" rev-parse HEAD 2>/dev/null ||
        awk '$1 == "commit" { print $2 }' "$src/.orvanel-source")  # a copy in a Debian root
    grep -qx "Git-Commit: $commit" "$record" || fail "$record does not name the commit $commit"
    grep -q " $(sha256sum "$zip" | cut -d' ' -f1) .*$(basename "$zip")$" "$record" ||
        fail "$record does not hold the zip's sha256"
    # listed PACKAGE: the record's line " PACKAGE (= VERSION)...", printed as "VERSION) ...".
    listed() {
        awk -v name="$1" '$1 == name && $2 == "(=" { $1 = $2 = ""; print substr($0, 3) }' "$record"
    }
    for package in zlib libpng1.6 glfw3 glew freeimage; do
        [[ $(listed "$package") =~ ^[^\ ]+\)\ [0-9a-f]{64}$ ]] ||
            fail "$record does not name the source package $package with its version and .dsc"
    done
    for package in gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        binutils-mingw-w64-x86-64 cmake; do
        [[ $(listed "$package") =~ ^[^\ ]+\),?$ ]] ||
            fail "$record does not name the toolchain package $package with its version"
    done
    note "record: $(basename "$record"), $(grep -c '^ ' "$record") inputs"
}

# Everything that goes in, and nothing more: the licence of each library built into the two
# binaries, every file dated the release's day.
check_contents() {
    local want got
    want=$(printf '%s\n' FreeImage.dll README.txt orvanel.exe licences/{FreeImage,GCC-runtime,GLEW,GLFW,GLM,Orvanel,libpng,mingw-w64-runtime,zlib}.txt | sort)
    got=$("$PYTHON" -c 'import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    print(i.filename, "%04d-%02d-%02d" % i.date_time[:3])' "$zip" | sort)
    [ "$(cut -d' ' -f1 <<<"$got")" = "$want" ] ||
        fail "the zip holds $(cut -d' ' -f1 <<<"$got" | tr '\n' ' '), not $(tr '\n' ' ' <<<"$want")"
    [ "$(cut -d' ' -f2 <<<"$got" | sort -u)" = "$date" ] ||
        fail "the zip's files are not all dated $date: $(tr '\n' ' ' <<<"$got")"
    grep -q "Orvanel $version" <(unzip_to_stdout README.txt) || fail "README.txt does not name version $version"
    note "contents: $(cut -d' ' -f1 <<<"$got" | tr '\n' ' ')"
}

unzip_to_stdout() {
    "$PYTHON" -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' "$zip" "$1"
}

# The icon must be the desktop icon's pictures, drawn by the make_icon the package built.
check_explorer_view() {
    "$work/build/host/tools/make_icon" "$src/resources/sprite.png" "$work/desktop-icon" \
        16 24 32 48 64 256 || fail "make_icon cannot draw the desktop icon"
    unzip_to_stdout orvanel.exe >"$work/orvanel.exe"
    local found
    found=$("$PYTHON" "$src/tests/windows/explorer.py" "$work/orvanel.exe" "$work/desktop-icon" \
        "$version") || fail "orvanel.exe does not carry what Explorer shows"
    sed "s/^/$name: /" <<<"$found"
}

rm -f "$work"/build/dist/*.zip "$work"/build-again/dist/*.zip  # no zip of an earlier run counts
build_twice
check_contents
check_record
check_explorer_view
note "PASS: $zip"
