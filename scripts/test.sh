#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Xvfb: once as built for
# use (the browser build and its tests in Chromium, Firefox and WebKit included), once built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
setup_started=$SECONDS
bash scripts/setup.sh
echo "test: set-up took $((SECONDS - setup_started)) s"

# Each run's X server takes the first display number no server holds, from ORVANEL_XVFB_FIRST
# (default 99): a Debian root's servers are invisible to xvfb-run -a alone (x-display.sh says why).
xvfb() {
    xvfb-run -a -n "$(bash scripts/x-display.sh "${ORVANEL_XVFB_FIRST:-99}")" \
        -s "-screen 0 1920x1080x24" "$@"
}

# ctest runs this many tests at once: half the cores, one where there are two or three, or
# ORVANEL_CTEST_JOBS. What reads pictures timed by llvmpipe (the scenarios, the browsers, the
# release under wine) holds the e2e lock and runs one at a time whatever the number; the rest
# (the unit and GL tests, the Windows and reproducible builds) shares the other cores meanwhile.
jobs=${ORVANEL_CTEST_JOBS:-$(($(nproc) / 2))}
[ "$jobs" -ge 1 ] || jobs=1

# What a desktop session gives every program: a private runtime folder (mktemp makes it mode 700;
# without one libwayland complains on standard error), removed at the end. The X server is
# xvfb-run's; the Wayland tests start compositors of their own, so one from the caller's session
# is not used.
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-runtime.XXXXXX")
export XDG_RUNTIME_DIR
trap 'say_left_out; rm -rf "$XDG_RUNTIME_DIR"' EXIT
unset WAYLAND_DISPLAY

# What did not run here, and why, said once at the end (also after a failure): ctest shows a skipped test without its
# output, so the tests' own "not applicable" lines are gathered from its log, and what this
# script leaves out itself is added in the same words.
left_out=$XDG_RUNTIME_DIR/left-out
: >"$left_out"
leave_out() {
    echo "not applicable: $*" >>"$left_out"
}
gather_not_applicable() {
    grep -h ': not applicable: ' "$1/Testing/Temporary/LastTest.log" | sed 's/^[^:]*: //' \
        >>"$left_out" || true
}
say_left_out() {
    [ -s "$left_out" ] || return 0
    echo "== not run here, and why:"
    sort -u "$left_out"
}

bash scripts/build.sh build
status=0
xvfb ctest --test-dir build --output-on-failure -j"$jobs" || status=$?
gather_not_applicable build
[ "$status" -eq 0 ] || exit "$status"

# The sanitizer run. Mesa's software driver is kept loaded for the whole run so LeakSanitizer
# can name it (tests/sanitizers/lsan.supp says why); ASan then no longer comes first in the
# library list, which it would otherwise refuse. The Windows check builds nothing of ours with
# the sanitizers, so it runs once, above; so do the GNOME and KDE tests (see below).
# It is also built for x86-64-v3 where the CPU has FMA: there the compiler could fuse a * b + c
# into one rounding, and the bit-exact tests show whether any such fusion came back.
march=()
if grep -qw fma /proc/cpuinfo; then
    march=(-DCMAKE_CXX_FLAGS=-march=x86-64-v3)
else
    leave_out "the sanitizer build for x86-64-v3: this CPU has no FMA, so it is built for the" \
        "baseline and RoundingTest cannot see a fused multiply-add come back"
fi
leave_out "the Windows checks in the sanitizer run: they build nothing of ours with the" \
    "sanitizers and ran in the first run"
leave_out "the browser build and its tests in three engines in the sanitizer run: they build" \
    "nothing of ours with the sanitizers and ran in the first run"
leave_out "the releases built twice (DebianPackageReproducible, WebSiteReproducible) in the" \
    "sanitizer run: they build nothing of ours with the sanitizers and ran in the first run"
# GNOME's and KDE's compositors cost over a minute more with the sanitizers, and show nothing
# new there: orvanel's code takes the same Wayland paths on sway, which the sanitizer run keeps.
leave_out "GNOME's and KDE's compositors in the sanitizer run: orvanel takes the same Wayland" \
    "paths on sway there, and they ran in the first run"
# The driver matrix's other drivers run the same program code as llvmpipe, which the sanitizer
# run keeps; softpipe alone takes minutes. The ES-only stack's GL tests and its failing start
# stay: they take its own start-up path, which its scenarios then only drive.
leave_out "the driver matrix's softpipe, zink and older-PC rows and its scenarios in the" \
    "sanitizer run: the same code runs there on llvmpipe, and they ran in the first run"
# Where another run of this command already took the X11 scenarios through the sanitizers (CI
# does on Debian 12), ORVANEL_SKIP_X11_SANITIZED, a reason, leaves them out here: the program's
# code on that path is the same, and the rest (the Wayland group above all) still runs.
left_out_sanitized='Windows|wayland_(gnome|kde)|WebSite|Reproducible|On(Softpipe|Zink|OlderPC)$'
left_out_sanitized+='|driver_(zink|es_only)$'
if [ -n "${ORVANEL_SKIP_X11_SANITIZED:-}" ]; then
    left_out_sanitized+='|^e2e_'
    leave_out "the X11 scenarios in the sanitizer run: $ORVANEL_SKIP_X11_SANITIZED"
fi
bash scripts/build.sh build-sanitize "${march[@]}"
driver=$(ls /usr/lib/*/dri/swrast_dri.so | head -n 1)
# Mesa 25 (Debian 13) keeps the driver itself in libgallium, which swrast_dri.so only loads.
gallium=$(ls /usr/lib/*/libgallium-*.so 2>/dev/null | head -n 1 || true)
driver+=${gallium:+ $gallium}
# The Wayland tests reach the driver through EGL, whose Mesa vendor library is unloaded when the
# display goes away; the block it keeps from its globals would then count as leaked.
egl=$(ls /usr/lib/*/libEGL_mesa.so.0 2>/dev/null | head -n 1 || true)
driver+=${egl:+ $egl}
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LD_PRELOAD="$driver" \
    xvfb ctest --test-dir build-sanitize --output-on-failure -j"$jobs" \
    -E "$left_out_sanitized" \
    || status=$?
gather_not_applicable build-sanitize
exit "$status"
