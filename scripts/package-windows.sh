#!/usr/bin/env bash
# Builds the Windows release, dist/orvanel-<version>-windows-x86_64.zip, on Debian 12 or 13:
# orvanel.exe cross-compiled with mingw-w64 against the libraries that windows-libraries.sh builds
# from Debian's sources, FreeImage.dll beside it, README.txt and the licence texts. The same
# commit gives the same bytes in any folder, locale, time zone and umask: no link time in the
# executables, every list of files in a fixed order, fixed dates and modes in the zip. Beside the
# zip, a record of what the build used (buildinfo.sh). Installs what is missing first; run as
# root or with sudo available.
#
#   package-windows.sh [BUILD_DIR [DIST_DIR]]    default build-windows/ and dist/
#
# The libraries are built once and kept in $ORVANEL_WINDOWS_CACHE (default
# /var/cache/orvanel/windows); later runs build only the program. Prints the zip's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --windows

mkdir -p "${1:-build-windows}" "${2:-dist}"
build=$(cd "${1:-build-windows}" && pwd)
dist=$(cd "${2:-dist}" && pwd)
cache=${ORVANEL_WINDOWS_CACHE:-/var/cache/orvanel/windows}

say() {
    echo "package-windows: $*" >&2
}

fail() {
    say "$*"
    exit 1
}

# As build.sh: with ccache a fresh clone reuses what the last build compiled.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

# configure_and_build DIR LOG TARGET CMAKE_OPTIONS...: a release build of TARGET in DIR, its
# output in LOG.
configure_and_build() {
    local dir=$1 log=$2 target=$3
    shift 3
    { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DORVANEL_TESTS=OFF -DORVANEL_BENCH=OFF \
        "${launcher[@]}" "$@" && cmake --build "$dir" -j"$(nproc)" --target "$target"; } \
        >"$log" 2>&1 || { tail -n 30 "$log" >&2; fail "$target does not build: see $log"; }
}

libraries=$(bash scripts/windows-libraries.sh "$cache")

# make_icon draws the executable's icon at build time, so the cross build needs one that runs here.
say "building make_icon for this machine"
configure_and_build "$build/host" "$build/host.log" make_icon

# Everything static but FreeImage, whose DLL initialises the library as the program expects (see
# windows-libraries.sh); stripped, as nobody debugs a release zip with its symbols. FreeImage is
# linked from its DLL, not its import library: ld orders the import table by the path of each
# import library, so a cache in /tmp and one in /var (before and after the toolchain's /usr) gave
# two different executables; the imports ld makes from a DLL carry no path.
say "building orvanel.exe"
configure_and_build "$build/windows" "$build/windows.log" orvanel \
    -DCMAKE_TOOLCHAIN_FILE="$libraries/mingw.cmake" -DORVANEL_MAKE_ICON="$build/host/tools/make_icon" \
    -DFREEIMAGE_LIBRARY="$libraries/prefix/bin/FreeImage.dll" \
    -DGLEW_USE_STATIC_LIBS=ON -DCMAKE_CXX_FLAGS=-DGLEW_STATIC \
    "-DCMAKE_CXX_STANDARD_LIBRARIES=-lopengl32 -lgdi32 -luser32 -lshell32" \
    "-DCMAKE_EXE_LINKER_FLAGS=-static -s"

read -r version date <"$build/windows/windows/release.txt"
name=orvanel-$version-windows-x86_64

# What the zip holds, laid out as it unpacks.
stage=$build/zip
rm -rf "$stage"
mkdir -p "$stage/licences"
cp "$build/windows/orvanel.exe" "$libraries/prefix/bin/FreeImage.dll" "$stage/"
sed "s/@VERSION@/$version/" packaging/windows/README.txt >"$stage/README.txt"
cp "$libraries"/licences/*.txt "$stage/licences/"
cp packaging/copyright "$stage/licences/Orvanel.txt"

# Sorted names, every file dated the release's day at noon, the same modes, text with the line
# ends Windows' editors expect: nothing of the build's own time or order reaches the zip.
zip=$dist/$name.zip
python3 - "$stage" "$zip.partial" "$date" <<'PY' || fail "cannot write $zip"
import os, sys, zipfile
stage, output, date = sys.argv[1], sys.argv[2], sys.argv[3]
year, month, day = (int(part) for part in date.split("-"))
names = sorted(os.path.relpath(os.path.join(folder, f), stage).replace(os.sep, "/")
               for folder, _, files in os.walk(stage) for f in files)
with zipfile.ZipFile(output, "w") as archive:
    for name in names:
        with open(os.path.join(stage, name), "rb") as f:
            data = f.read()
        if name.endswith(".txt"):
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        entry = zipfile.ZipInfo(name, (year, month, day, 12, 0, 0))
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3  # Unix, so unzip there keeps the modes below
        entry.external_attr = (0o100755 if name.endswith((".exe", ".dll")) else 0o100644) << 16
        archive.writestr(entry, data, compresslevel=9)
PY
mv "$zip.partial" "$zip"
say "built $zip ($(stat -c %s "$zip") bytes)"
bash scripts/buildinfo.sh windows "${zip%.zip}.buildinfo" "$zip" "$libraries/sources.txt"
say "recorded what it was built with in ${zip%.zip}.buildinfo"
echo "$zip"
