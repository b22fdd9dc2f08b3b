#!/usr/bin/env bash
# Proves the Windows resource path: cross-compiles resources/orvanel.rc, render/ResourceWin32.cpp
# and ResourceWin32Check.cpp with mingw-w64, runs the program under wine and checks that every
# embedded resource comes back byte for byte and every absent one comes back empty.
#
#   check.sh SOURCE_DIR WORK_DIR
#
# Run by ctest as WindowsResourceCheck (windows.cmake). Exits 0 on success and 1 with a message
# otherwise, a missing cross compiler or wine included: the test command installs them.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: check.sh SOURCE_DIR WORK_DIR" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)

fail() {
    echo "WindowsResourceCheck: FAILED: $*" >&2
    exit 1
}

# --- tools -------------------------------------------------------------------------------------

for tool in x86_64-w64-mingw32-windres x86_64-w64-mingw32-g++ wine; do
    command -v "$tool" >/dev/null ||
        fail "$tool is not installed (scripts/setup.sh installs mingw-w64, wine and wine64)"
done

# --- build -------------------------------------------------------------------------------------

exe="$work/ResourceWin32Check.exe"
rm -f "$exe" "$work/orvanel_rc.o"
x86_64-w64-mingw32-windres "$src/resources/orvanel.rc" -O coff -o "$work/orvanel_rc.o" ||
    fail "windres could not compile resources/orvanel.rc"
# Nothing else builds the Windows file on this machine, so warnings are errors here.
x86_64-w64-mingw32-g++ -static -std=c++17 -O2 -Wall -Wextra -Werror -I "$src" \
    "$src/tests/windows/ResourceWin32Check.cpp" "$src/render/ResourceWin32.cpp" \
    "$work/orvanel_rc.o" -o "$exe" ||
    fail "x86_64-w64-mingw32-g++ could not build ResourceWin32Check.exe"

# --- wine --------------------------------------------------------------------------------------

# A prefix of our own, kept between runs: creating one takes tens of seconds. The marker is
# written only once the prefix is complete, so one cut short is made again from scratch.
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or the HTML engine
# A console program needs no display, and without one the first start opens no windows.
unset DISPLAY WAYLAND_DISPLAY
log="$work/wine.log"
: >"$log"

if [ ! -f "$WINEPREFIX/.orvanel-ready" ]; then
    rm -rf "$WINEPREFIX"
    echo "WindowsResourceCheck: creating the wine prefix $WINEPREFIX (takes a while once)"
    # wineboot is chatty and its exit status says little; the run below is what must work.
    timeout 240 wine wineboot --init >>"$log" 2>&1 || true
    timeout 60 wineserver -w >>"$log" 2>&1 || true
    [ -f "$WINEPREFIX/system.reg" ] || fail "wine could not create its prefix: see $log"
    touch "$WINEPREFIX/.orvanel-ready"
fi

output="$work/output.txt"
status=0
timeout 120 wine "$exe" >"$output" 2>>"$log" || status=$?
# Wait for this prefix's wineserver to go, so nothing of ours outlives the test.
timeout 60 wineserver -w >>"$log" 2>&1 || true
if [ "$status" -ne 0 ]; then
    tail -n 20 "$log" >&2
    fail "ResourceWin32Check.exe exited with status $status under wine (log: $log)"
fi
sed -i 's/\r$//' "$output"  # the program's text-mode stdout ends lines with CR LF

# --- compare -----------------------------------------------------------------------------------

# The program prints "TYPE ID STATE LENGTH HEX" for each lookup.
declare -A state length hex
while read -r t i s l h; do
    state["$t $i"]=$s
    length["$t $i"]=$l
    hex["$t $i"]=${h:-}
done <"$output"

hexOf() {
    od -An -v -tx1 "$1" | tr -d ' \n'
}

# Names the first differing byte, so a shifted or corrupted copy is easy to see;
# cmp exits 1 when they differ, which is the point here, not a failure.
firstDifference() {
    { cmp <(fold -w2 <<<"$1") <(fold -w2 <<<"$2") 2>/dev/null || true; } |
        sed -n 's/.*line \([0-9]*\).*/\1/p'
}

checkEmbedded() {
    local key=$1 file=$2
    [ -n "${state[$key]+set}" ] || fail "$key: the program printed no line for it"
    [ "${state[$key]}" = found ] || fail "$key: expected found, got ${state[$key]}"
    [ -f "$file" ] || fail "$key: $file is missing"
    local want size
    want=$(hexOf "$file")
    size=$(stat -c %s "$file")
    [ "${length[$key]}" = "$size" ] ||
        fail "$key: length ${length[$key]}, but $file has $size bytes"
    if [ "${hex[$key]}" != "$want" ]; then
        local line
        line=$(firstDifference "${hex[$key]}" "$want")
        fail "$key: bytes differ from $file at byte $((${line:-1} - 1))"
    fi
    echo "ok: $key = $(basename "$file"), $size bytes, identical"
}

checkAbsent() {
    local key=$1
    [ -n "${state[$key]+set}" ] || fail "$key: the program printed no line for it"
    [ "${state[$key]}" = absent ] && [ "${length[$key]}" = 0 ] ||
        fail "$key: expected absent with length 0, got ${state[$key]} with length ${length[$key]}"
    echo "ok: $key absent, length 0"
}

# The ids written out by hand on purpose (render/ResourceIds.h defines them for the build): a
# change there must show here as a deliberate edit.
checkEmbedded "SHADER 101" "$src/resources/particle.vert"
checkEmbedded "SHADER 102" "$src/resources/particle.frag"
checkEmbedded "IMAGE 103" "$src/resources/sprite.png"
checkEmbedded "IMAGE 104" "$src/resources/icon.png"
checkAbsent "SHADER 999"
checkAbsent "IMAGE 101"
checkAbsent "SHADER 103"
echo "WindowsResourceCheck: passed"
