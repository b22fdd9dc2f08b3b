#!/usr/bin/env bash
# Proves the Debian package on fresh Debian roots, one per release named (default: bookworm and
# trixie, Debian 12 and 13). For each: builds the package on that release (on this machine when
# it runs that release, else in a cached build root), installs it with apt into a fresh minimal
# root that then holds only the package's own dependencies, checks every library resolves, runs
# `orvanel` from PATH inside the root on an X server started out here (so nothing for the display
# is installed in the root), sees the fountain, closes it and wants status 0 and a silent stderr;
# then validates the desktop entry, metainfo and manual page with that release's tools, and
# removes the package, leaving none of its files. Called by .ci/run; run as root.
#
#   package-test.sh [RELEASE...]
#
# Caches in $ORVANEL_ROOT_CACHE (default /var/cache/orvanel/roots): the minimal roots (made by
# scripts/debian-root.sh), a build root per foreign release, and the downloaded .deb files.
set -euo pipefail
# A failure inside $(...) ends the script too.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
src=$PWD
[ "$(id -u)" -eq 0 ] || { echo "package-test: run as root (chroot and mounts need it)" >&2; exit 1; }
bash scripts/setup.sh
bash scripts/setup.sh --package

# One line a step, and the first failure ends the run.
note() {
    echo "package-test: $*"
}
fail() {
    echo "package-test: FAIL: $*" >&2
    exit 1
}

cache=${ORVANEL_ROOT_CACHE:-/var/cache/orvanel/roots}
work=$src/build-package-test
releases=("$@")
[ ${#releases[@]} -gt 0 ] || releases=(bookworm trixie)
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mkdir -p "$work" "$cache"

debian_root() {
    bash "$src/scripts/debian-root.sh" "$@"
}

stage_started=$SECONDS
stage() {
    note "$* (at $((SECONDS - stage_started)) s)"
}

# build_package RELEASE OUT_DIR: the .deb for RELEASE in OUT_DIR. Built with scripts/package.sh
# on this machine for its own release, elsewhere in a build root kept in the cache: its packages
# stay installed and its build folder keeps the objects, so a later run only rebuilds changes.
build_package() {
    local release=$1 out=$2
    rm -f "$out"/orvanel_*.deb
    mkdir -p "$out"
    if [ "$release" = "$host_release" ]; then
        bash scripts/package.sh "$work/build-$release" >"$out/package.log" 2>&1 ||
            { cat "$out/package.log" >&2; fail "package.sh failed on this machine ($release)"; }
        cp dist/orvanel_*_"$(dpkg --print-architecture)".deb "$out/"
    else
        local broot=$cache/$release-package-build
        [ -x "$broot/bin/bash" ] || debian_root make "$release" "$broot"
        rm -rf "$broot/root/orvanel"
        debian_root source "$broot/root/orvanel"
        debian_root run "$broot" bash -c 'cd /root/orvanel && bash scripts/package.sh /root/build' \
            >"$out/package.log" 2>&1 ||
            { cat "$out/package.log" >&2; fail "package.sh failed in the $release build root"; }
        cp "$broot"/root/orvanel/dist/orvanel_*.deb "$out/"
    fi
    grep '^package: ' "$out/package.log" | sed "s/^/  $release: /"
}

in_root() {
    debian_root run "$root" "$@"
}

installed_packages() {
    in_root dpkg-query -W -f '${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | sort
}

# Only the package: apt resolves its Depends (no recommends), nothing else is asked for. Earlier
# downloads are handed to apt from the cache, which changes what is fetched, not what is installed.
install_package() {
    local deb archives=$cache/apt-archives-$release
    deb=$(basename "$(ls "$out"/orvanel_*.deb)")
    cp "$out/$deb" "$root/root/"
    mkdir -p "$archives"
    cp "$archives"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
    installed_packages >"$out/before.txt"
    in_root bash -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends /root/$deb" >"$out/install.log" 2>&1 ||
        { tail -n 20 "$out/install.log" >&2; fail "apt-get could not install $deb on $release"; }
    installed_packages >"$out/after.txt"
    note "$release: the package brought $(comm -13 "$out/before.txt" "$out/after.txt" | wc -l)" \
        "packages: $(comm -13 "$out/before.txt" "$out/after.txt" | grep -v '^orvanel$' | tr '\n' ' ')"
}

save_archives() {
    cp -n "$root"/var/cache/apt/archives/*.deb "$cache/apt-archives-$release/" 2>/dev/null || true
}

check_libraries() {
    local path libs
    path=$(in_root sh -c 'command -v orvanel') || fail "$release: orvanel is not on PATH"
    [ "$path" = /usr/bin/orvanel ] || fail "$release: orvanel is found at $path"
    libs=$(in_root ldd /usr/bin/orvanel) || fail "$release: ldd cannot read /usr/bin/orvanel"
    if grep -q 'not found' <<<"$libs"; then
        fail "$release: libraries missing: $(grep 'not found' <<<"$libs" | tr -s ' \t\n' ' ')"
    fi
}

# orvanel from PATH inside the root, driven by the end-to-end start-and-close scenario on the
# root backend (the matrix row package_start_and_close, run out here under pytest): its window,
# desktop entry and icon as installed, the fountain, and a close request ending it with status 0
# and nothing on stderr. A run that says it cannot take place here (77) proves nothing: it fails.
run_program() {
    E2E_NAME="package-test: $release" /usr/bin/python3 -m tests.e2e.run package_start_and_close \
        "$root" || fail "$release: the installed orvanel failed its start and close"
}

# The validators come only now, after the program has run with the package's dependencies alone.
validate_files() {
    in_root bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        desktop-file-utils appstream man-db' >"$out/validators.log" 2>&1 ||
        { tail -n 20 "$out/validators.log" >&2; fail "$release: could not install the validators"; }
    in_root desktop-file-validate /usr/share/applications/org.orvanel.Orvanel.desktop ||
        fail "$release: desktop-file-validate rejects the desktop entry"
    # The metainfo names no homepage (the project has no address of its own yet). appstream 1.0
    # warns about that and fails on any warning; that one warning is accepted, no other issue.
    if ! in_root appstreamcli validate --no-net /usr/share/metainfo/org.orvanel.Orvanel.metainfo.xml \
        >"$out/appstream.log" 2>&1; then
        if grep -E '^[EW]: ' "$out/appstream.log" | grep -qv ': url-homepage-missing$' ||
            ! grep -q ': url-homepage-missing$' "$out/appstream.log"; then
            cat "$out/appstream.log" >&2
            fail "$release: appstreamcli rejects the metainfo"
        fi
        note "$release: appstreamcli warns that the metainfo names no homepage, as intended"
    fi
    local warnings
    warnings=$(in_root env MANWIDTH=80 man --warnings -l /usr/share/man/man6/orvanel.6.gz 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$release: man -l warns: $warnings"
    note "$release: desktop entry, metainfo and manual page pass their validators"
}

# Every file the package listed is gone after `apt-get remove`; a listed folder may stay only while
# another package owns it; and dpkg's database keeps no trace of it.
remove_package() {
    cat >"$root/root/check-removal.sh" <<'CHECK'
set -euo pipefail
dpkg -L orvanel >/root/orvanel.list
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvanel >/dev/null
left=0
while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        dpkg -S "$path" >/dev/null 2>&1 || { echo "left behind: folder $path"; left=1; }
    elif [ -e "$path" ] || [ -L "$path" ]; then
        echo "left behind: $path"
        left=1
    fi
done </root/orvanel.list
# With no configuration files to keep, removing is purging: dpkg forgets the package at once.
if dpkg-query -W orvanel >/dev/null 2>&1; then
    echo "dpkg still knows orvanel after the removal"
    left=1
fi
echo "$(wc -l </root/orvanel.list) listed paths"
exit $left
CHECK
    local result
    result=$(in_root bash /root/check-removal.sh 2>&1) ||
        fail "$release: removal left files behind: $result"
    note "$release: removed, none of its $result left"
}

for release in "${releases[@]}"; do
    out=$work/$release
    root=$work/root-$release
    stage "$release: building the package"
    build_package "$release" "$out"
    stage "$release: a fresh root"
    debian_root make "$release" "$root"
    stage "$release: installing the package alone"
    install_package
    check_libraries
    stage "$release: running orvanel from PATH"
    run_program
    stage "$release: validating the installed files"
    validate_files
    save_archives
    stage "$release: removing the package"
    remove_package
    rm -rf "$root"
done
note "PASS (${releases[*]}) in $((SECONDS - stage_started)) s"
