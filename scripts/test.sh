#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Xvfb, as two test presets
# of CMakePresets.json: build, as built for use (the browser build and its tests in Chromium,
# Firefox and WebKit included), then build-sanitize, built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure, and ends by saying what did not run
# and why. Two other presets can be named instead, as CI does on its second Debian release
# (build-again build-sanitize-again).
#
#   test.sh [FIRST SECOND]
set -euo pipefail
cd "$(dirname "$0")/.."
case $# in
0) presets=(build build-sanitize) ;;
2) presets=("$@") ;;
*) echo "usage: test.sh [FIRST SECOND]" >&2; exit 2 ;;
esac
setup_started=$SECONDS
bash scripts/setup.sh
echo "test: set-up took $((SECONDS - setup_started)) s"
python=$(command -v /usr/bin/python3 || command -v python3)

# ctest runs this many tests at once: half the cores, one where there are two or three, or
# ORVANEL_CTEST_JOBS. What reads pictures timed by llvmpipe (the scenarios, the browsers, the
# release under wine) holds the e2e lock and runs one at a time whatever the number; the rest
# (the unit and GL tests, the Windows and reproducible builds) shares the other cores meanwhile.
jobs=${ORVANEL_CTEST_JOBS:-$(($(nproc) / 2))}
[ "$jobs" -ge 1 ] || jobs=1

# What a desktop session gives every program: a private runtime folder (mktemp makes it mode 700;
# without one libwayland complains on standard error), removed at the end. The X server is
# xvfb.sh's; the Wayland tests start compositors of their own, so one from the caller's session
# is not used.
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-runtime.XXXXXX")
export XDG_RUNTIME_DIR
trap 'say_left_out; rm -rf "$XDG_RUNTIME_DIR"' EXIT
unset WAYLAND_DISPLAY

# What did not run here, and why, said once at the end (also after a failure): the labels each
# preset leaves out, with the reasons it gives (tests/presets.py), and the tests' own "not
# applicable" lines, gathered from ctest's log, which shows a skipped test without its output.
left_out=$XDG_RUNTIME_DIR/left-out
: >"$left_out"
say_left_out() {
    [ -s "$left_out" ] || return 0
    echo "== not run here, and why:"
    sort -u "$left_out"
}

# run PRESET [CMAKE OPTIONS...]: builds the preset's folder (scripts/build.sh) and runs the preset
# there; its status is ctest's.
run() {
    local preset=$1 folder status=0
    shift
    folder=$("$python" -m tests.presets folder "$preset") || return
    bash scripts/build.sh "$folder" "$@" || return
    "$python" -m tests.presets left-out "$preset" >>"$left_out" || return
    bash scripts/xvfb.sh ctest --preset "$preset" -j"$jobs" || status=$?
    grep -h ': not applicable: ' "$folder/Testing/Temporary/LastTest.log" | sed 's/^[^:]*: //' \
        >>"$left_out" || true
    return "$status"
}

status=0
run "${presets[0]}" || status=$?
[ "$status" -eq 0 ] || exit "$status"

# The sanitizer run is built for x86-64-v3 where the CPU has FMA: there the compiler could fuse
# a * b + c into one rounding, and the bit-exact tests show whether any such fusion came back.
march=()
if grep -qw fma /proc/cpuinfo; then
    march=(-DCMAKE_CXX_FLAGS=-march=x86-64-v3)
else
    echo "not applicable: the sanitizer build for x86-64-v3: this CPU has no FMA, so it is" \
        "built for the baseline and RoundingTest cannot see a fused multiply-add come back" \
        >>"$left_out"
fi
run "${presets[1]}" "${march[@]}" || status=$?
exit "$status"
