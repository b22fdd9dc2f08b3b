#!/usr/bin/env bash
# Runs every end-to-end test (the real program driven on X11 and on Wayland) RUNS times, 10 by
# default, while a CPU hog keeps every core busy (the test preset end-to-end, each test repeated
# until it fails: ctest --repeat), and reports how many runs of each passed. A tool
# for developers, not part of the test command: the end-to-end tests must hold on a busy machine,
# as CI's and users' machines are, and this is where that is shown. Run as root where packages
# are missing.
#
#   stress-e2e.sh [RUNS]                    on this machine, in build/ (built here first)
#   stress-e2e.sh --release RELEASE [RUNS]  inside the Debian root of that release that
#                                           scripts/test-release.sh keeps (made when missing)
#
# Exits 0 only when every test passed every run; a test that does not apply here (the Wayland
# ones where GLFW has no Wayland) is reported with its reason and does not count against it. A
# test stops at its first failing run.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --release ]; then
    [ $# -ge 2 ] || { echo "usage: stress-e2e.sh --release RELEASE [RUNS]" >&2; exit 2; }
    release=$2
    root=${ORVANEL_ROOT_CACHE:-/var/cache/orvanel/roots}/$release-test
    [ -x "$root/bin/bash" ] || bash scripts/debian-root.sh make "$release" "$root"
    bash scripts/debian-root.sh source "$root/root/orvanel"
    exec bash scripts/debian-root.sh run "$root" \
        bash -c 'cd /root/orvanel && bash scripts/stress-e2e.sh "$@"' stress "${@:3}"
fi

runs=${1:-10}
case "$runs" in
'' | *[!0-9]* | 0)
    echo "usage: stress-e2e.sh [--release RELEASE] [RUNS]" >&2
    exit 2
    ;;
esac

bash scripts/setup.sh
bash scripts/build.sh build
logs=build/stress
rm -rf "$logs"
mkdir -p "$logs"

# What a desktop session gives every program, as in test.sh.
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-runtime.XXXXXX")
export XDG_RUNTIME_DIR
unset WAYLAND_DISPLAY

# The hog: one busy process per core, for the whole run.
hogs=()
stop_hogs() {
    [ ${#hogs[@]} -eq 0 ] || kill "${hogs[@]}" 2>/dev/null || true
    rm -rf "$XDG_RUNTIME_DIR"
}
trap stop_hogs EXIT
for _ in $(seq "$(nproc)"); do
    yes >/dev/null &
    hogs+=($!)
done
echo "stress-e2e: $runs runs of the end-to-end tests beside ${#hogs[@]} busy processes" \
    "on $(nproc) cores, Debian $(cat /etc/debian_version)"

# ctest repeats each test of the preset until it fails, RUNS times at most, and prints a line
# for every run of it ("Test #17: e2e_start_and_close .... Passed", "***Failed",
# "***Skipped", "***Timeout"), tallied here per test. A test that says it does not apply here
# is skipped once, not repeated.
log=$logs/ctest.log
started=$SECONDS
ctest --preset end-to-end --repeat until-fail:"$runs" 2>&1 | tee "$log" || true

echo
echo "| Test | Passed | Failed | Not applicable |"
echo "|---|---|---|---|"
sed -n 's/^.*Test *#[0-9]*: \([a-z0-9_]*\) \.*\** *\([A-Za-z]*\).*$/\1 \2/p' "$log" |
    awk -v runs="$runs" '
    !($1 in seen) { seen[$1]; order[++n] = $1 }
    $2 == "Passed" { passed[$1]++; next }
    $2 == "Skipped" { skipped[$1]++; next }
    { failed[$1]++ }
    END {
        for (i = 1; i <= n; i++) {
            t = order[i]
            printf "| %s | %d of %d | %d | %d |\n", t, passed[t], runs, failed[t], skipped[t]
            if (failed[t] || (passed[t] != runs && !skipped[t])) bad = 1
        }
        exit n == 0 ? 2 : bad
    }' || bad=$?
[ "${bad:-0}" -ne 2 ] || { echo "stress-e2e: no end-to-end test ran" >&2; exit 1; }
grep -h ': FAIL: ' "$log" | sed 's/^/    /' || true
grep -h ': not applicable: ' build/Testing/Temporary/LastTest.log | sed 's/^[^:]*: //' |
    sort -u || true
echo "stress-e2e: $((SECONDS - started)) s in all; logs in $logs/"
exit "${bad:-0}"
