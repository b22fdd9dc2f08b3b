#!/usr/bin/env bash
# scripts/debian-mirror.sh over apt configurations written here (through APT_CONFIG, so the
# machine's own is not read): one-line and deb822 lists, options, comments, continuation lines,
# switched-off entries, other suites and CD-ROMs, and a configuration that names no archive.
# Usage: mirror.sh SOURCE_DIR. Run by ctest as DebianMirrorCheck.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: mirror.sh SOURCE_DIR" >&2; exit 2; }
script=$1/scripts/debian-mirror.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-mirror.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME RELEASE EXPECTED: runs the script for RELEASE over the files just written into
# $work/list and $work/parts; EXPECTED is the address it must print, or "error".
case_() {
    local name=$1 release=$2 expected=$3 got status=0
    got=$(APT_CONFIG=$work/apt.conf bash "$script" "$release" 2>"$work/stderr") || status=$?
    if [ "$expected" = error ]; then
        if [ "$status" -eq 1 ] && [ -z "$got" ] && grep -q "no apt source serves $release main" "$work/stderr"; then
            echo "ok: $name: fails naming $release"
        else
            echo "FAIL: $name: wanted an error, got status $status, \"$got\", $(cat "$work/stderr")"
            failures=$((failures + 1))
        fi
    elif [ "$status" -eq 0 ] && [ "$got" = "$expected" ]; then
        echo "ok: $name: $got"
    else
        echo "FAIL: $name: wanted $expected, got status $status, \"$got\", $(cat "$work/stderr")"
        failures=$((failures + 1))
    fi
    rm -rf "$work/list" "$work/parts"
    mkdir "$work/parts"
}

cat >"$work/apt.conf" <<EOF
Dir::Etc::sourcelist "$work/list";
Dir::Etc::sourceparts "$work/parts";
EOF
mkdir "$work/parts"

cat >"$work/list" <<'EOF'
# the release's archive after a security archive and a CD-ROM
deb http://security.example/debian-security bookworm-security main
deb cdrom:[Debian GNU/Linux 12]/ bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/x.gpg] http://mirror.example/debian/ bookworm main contrib
EOF
case_ "one-line, with options and a trailing slash" bookworm http://mirror.example/debian

cat >"$work/parts/debian.sources" <<'EOF'
Types: deb
# a comment inside the paragraph does not end it
URIs: http://mirror.example/debian
Suites: bookworm
 bookworm-updates
Components: main

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
EOF
case_ "deb822, a comment and a continuation line" bookworm http://mirror.example/debian

cat >"$work/parts/off.sources" <<'EOF'
Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: no
EOF
cat >"$work/parts/on.list" <<'EOF'
deb http://on.example/debian bookworm main
EOF
case_ "a switched-off paragraph is passed over" bookworm http://on.example/debian

cat >"$work/parts/contrib.list" <<'EOF'
deb http://contrib.example/debian bookworm contrib
deb-src http://src.example/debian bookworm main
EOF
case_ "only entries with main, deb-src as good as deb" bookworm http://src.example/debian

host=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$work/list" <<EOF
deb http://mirror.example/debian $host main
EOF
case_ "another release from the archive of this machine's ($host)" otherrelease http://mirror.example/debian

cat >"$work/list" <<'EOF'
deb http://old.example/debian bookworm main
deb http://new.example/debian trixie main
EOF
case_ "the release's own entry first" trixie http://new.example/debian

cat >"$work/list" <<'EOF'
deb http://security.example/debian-security bookworm-security main
# deb http://commented.example/debian bookworm main
EOF
case_ "nothing serves the release" bookworm error

[ "$failures" -eq 0 ] || { echo "DebianMirrorCheck: $failures case(s) failed"; exit 1; }
echo "DebianMirrorCheck: passed"
