#!/usr/bin/env bash
# Fresh Debian roots for proving the README's commands and the package on a release other than
# the machine's own. Used by .ci/run and by the package test; run as root.
#
#   debian-root.sh make RELEASE DEST    DEST becomes a fresh copy of a minimal RELEASE root
#   debian-root.sh run DEST CMD...      runs CMD as root inside DEST, with /proc, /sys, /dev and
#                                       a private /tmp; the mounts end with CMD
#   debian-root.sh source DEST          DEST becomes a copy of this checkout's files, committed
#                                       or not, without what git ignores (the build folders)
#   debian-root.sh mmdebstrap ARGS...   mmdebstrap ARGS as the roots are made: through apt's
#                                       proxy, in a private mount namespace (arm64.sh's sysroot)
#
# The minimal root comes from mmdebstrap over the Debian archive that this machine's apt uses
# (scripts/debian-mirror.sh; ORVANEL_DEBIAN_MIRROR overrides it), through apt's proxy if it has
# one, made once and kept in $ORVANEL_ROOT_CACHE (default /var/cache/orvanel/roots) so later runs
# only copy it. ORVANEL_ROOT_ARCH=arm64 makes roots of that architecture, whose programs run
# through qemu-user's binfmt entry (scripts/arm64.sh enables it).
set -euo pipefail

cache=${ORVANEL_ROOT_CACHE:-/var/cache/orvanel/roots}
scripts=$(cd "$(dirname "$0")" && pwd)

die() {
    echo "debian-root: $*" >&2
    exit 1
}

need_root() {
    [ "$(id -u)" -eq 0 ] || die "must run as root (mmdebstrap, chroot and mounts need it)"
}

# mmdebstrap, and arch-test, with which it tells whether this machine runs another
# architecture's programs (an arm64 root's, through qemu-user).
need_mmdebstrap() {
    command -v mmdebstrap >/dev/null && command -v arch-test >/dev/null && return
    echo "debian-root: installing mmdebstrap" >&2  # stdout is pristine's answer
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap \
        arch-test >/dev/null || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends mmdebstrap arch-test >/dev/null; }
}

# mmdebstrap ARGS..., through this machine's apt proxy, which mmdebstrap's apt (a configuration
# of its own) would not use. mmdebstrap mounts /proc, /sys and /dev inside the root it makes; in
# a private mount namespace those mounts end with it even when it is killed, so the next run can
# remove the half root.
run_mmdebstrap() {
    local proxy="" options=()
    need_mmdebstrap
    eval "$(apt-config shell proxy Acquire::http::Proxy)"
    [ -z "$proxy" ] || options+=(--aptopt="Acquire::http::Proxy \"$proxy\"")
    unshare --mount --propagation private -- mmdebstrap "${options[@]}" "$@"
}

# The cached minimal root of RELEASE, made on first use. Built beside its final place and
# renamed into it, so an interrupted mmdebstrap never leaves a half root that looks finished.
pristine() {
    local release=$1 arch=${ORVANEL_ROOT_ARCH:-}
    local root="$cache/$release${arch:+-$arch}-minbase" lock
    # One mmdebstrap per root at a time: .ci/run's stages may ask for the same one at once, and
    # the later waits here for the first's root.
    mkdir -p "$cache"
    exec {lock}>"$root.lock"
    flock "$lock"
    if [ ! -x "$root/bin/bash" ]; then
        local mirror
        mirror=${ORVANEL_DEBIAN_MIRROR:-$(bash "$scripts/debian-mirror.sh")} ||
            die "cannot tell which Debian archive to use"
        rm -rf --one-file-system "$root.partial"
        echo "debian-root: making a minimal $release ${arch:+$arch }root from $mirror" \
            "(once; kept in $cache)" >&2
        local log=$cache/$release${arch:+-$arch}-mmdebstrap.log
        run_mmdebstrap --variant=minbase ${arch:+--architectures="$arch"} \
            "$release" "$root.partial" "$mirror" >"$log" 2>&1 ||
            die "mmdebstrap $release failed; see $log"
        rm -rf "$root"
        mv "$root.partial" "$root"
    fi
    echo "$root"
}

make_root() {
    local release=$1 dest=$2 source
    source=$(pristine "$release")
    rm -rf "$dest"
    mkdir -p "$(dirname "$dest")"
    cp -a "$source" "$dest"
    # Name resolution for apt inside, and a policy that lets package scripts start no services.
    cp /etc/resolv.conf "$dest/etc/resolv.conf"
    printf '#!/bin/sh\nexit 101\n' >"$dest/usr/sbin/policy-rc.d"
    chmod 755 "$dest/usr/sbin/policy-rc.d"
}

# In a private mount namespace, so nothing mounted here outlives CMD or shows on the host.
run_in_root() {
    local dest=$1
    shift
    [ -x "$dest/bin/bash" ] || die "$dest is not a root made by 'debian-root.sh make'"
    cp /etc/resolv.conf "$dest/etc/resolv.conf"
    unshare --mount --pid --fork -- bash -c '
        set -e
        root=$1; shift
        mount --make-rprivate /
        mount --rbind /dev "$root/dev"
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 CI="${CI:-}" \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    ' run-in-root "$dest" "$@"
}

copy_source() {
    local dest=$1 checkout
    checkout=$(cd "$(dirname "$0")/.." && pwd)
    rm -rf "$dest"
    mkdir -p "$dest"
    git -C "$checkout" ls-files -z --cached --others --exclude-standard |
        tar -C "$checkout" --null -T - -c | tar -C "$dest" -x
    # The copy has no git history: what the releases take from it (their date, the commit their
    # record names) goes with it, read by source-date.sh and buildinfo.sh.
    {
        echo "commit $(git -C "$checkout" rev-parse HEAD)"
        echo "date $(git -C "$checkout" log -1 --format=%ct)"
        if [ -n "$(git -C "$checkout" status --porcelain --untracked-files=no)" ]; then
            echo "modified yes"
        else
            echo "modified no"
        fi
    } >"$dest/.orvanel-source"
    # The browser tests' npm packages as the host installed them (scripts/setup.sh): a root
    # reaches the package registries through the host's network, but without the certificates
    # the host may need for it.
    if [ -d "$checkout/tests/web/node_modules" ]; then
        cp -r "$checkout/tests/web/node_modules" "$dest/tests/web/"
    fi
}

need_root
case "${1:-}" in
make)
    [ $# -eq 3 ] || die "usage: debian-root.sh make RELEASE DEST"
    make_root "$2" "$3"
    ;;
run)
    [ $# -ge 3 ] || die "usage: debian-root.sh run DEST CMD..."
    shift
    run_in_root "$@"
    ;;
source)
    [ $# -eq 2 ] || die "usage: debian-root.sh source DEST"
    copy_source "$2"
    ;;
mmdebstrap)
    shift
    run_mmdebstrap "$@"
    ;;
*) die "usage: debian-root.sh make RELEASE DEST | run DEST CMD... | source DEST |" \
    "mmdebstrap ARGS..." ;;
esac
