#!/usr/bin/env bash
# The releases built twice, and the two compared byte for byte: the Debian package under reprotest
# (two clones' copies at different paths, times, time zones, locales, umasks, home folders and
# environments), and the site made again in another folder under another locale, time zone and
# umask. A difference fails naming each file that differs and how (differ.py). The Windows zip's
# comparison is WindowsReleaseZip's (tests/windows/release.sh).
#
#   reproducible.sh deb SOURCE_DIR WORK_DIR    run by ctest as DebianPackageReproducible
#   reproducible.sh site SOURCE_DIR WORK_DIR   run by ctest as WebSiteReproducible, after
#                                              WebSiteBuild made SOURCE_DIR/build-web/site
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: reproducible.sh deb|site SOURCE_DIR WORK_DIR" >&2; exit 2; }
what=$1
src=$(cd "$2" && pwd)
mkdir -p "$3"
work=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
case $what in
deb) name=DebianPackageReproducible ;;
site) name=WebSiteReproducible ;;
*) echo "usage: reproducible.sh deb|site SOURCE_DIR WORK_DIR" >&2; exit 2 ;;
esac

note() {
    echo "$name: $*"
}
fail() {
    echo "$name: FAIL: $*" >&2
    exit 1
}

# The other settings of the second build, where reprotest does not choose them: what the README's
# by-hand check uses too.
other_settings=(env LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 TZ=Pacific/Auckland)

# copy_checkout DIR: the checkout as a fresh clone would have it, in DIR: its commit (so the dates
# come from git, as in a clone) and the files of the working tree that git tracks or would
# track, so uncommitted changes are tested too; none of the build folders. A copy without git
# history (debian-root.sh's, in the Debian 13 root) is copied as it is, less its build folders;
# its .orvanel-source names the commit.
copy_checkout() {
    rm -rf "$1"
    if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        git clone -q --no-checkout --shared "$src" "$1" || fail "cannot clone $src"
        git -C "$1" reset -q
        (cd "$src" && git ls-files -z --cached --others --exclude-standard |
            tar --null -T - --ignore-failed-read -cf -) | tar -xf - -C "$1" ||
            fail "cannot copy the working tree of $src"
    else
        [ -f "$src/.orvanel-source" ] || fail "$src is neither a git checkout nor a copy of one"
        mkdir -p "$1"
        (cd "$src" && tar --exclude='./build*' --exclude=./dist --exclude=./out -cf - .) |
            tar -xf - -C "$1" || fail "cannot copy $src"
    fi
}

# compare FIRST SECOND: fails naming what differs.
compare() {
    local found
    found=$(python3 "$here/differ.py" "$1" "$2") && return 0
    fail "two builds differ: $1 and $2:"$'\n'"$found"
}

deb() {
    command -v reprotest >/dev/null || fail "reprotest is not installed (scripts/setup.sh installs it)"
    copy_checkout "$work/source"
    rm -rf "$work/store"
    # Every variation that works on a build machine without a second user, FUSE or root-only
    # namespaces: not user_group, fileordering (disorderfs), domain_host or kernel. num_cpus
    # is left out too: CPack packs the files in sorted order however many jobs built them, and one
    # CPU would double the second build's time.
    # Both builds compile everything: package.sh uses no ccache, whose rewriting of paths would
    # give other objects than a build without it.
    local variations=+all,-kernel,-domain_host,-user_group,-fileordering,-num_cpus status=0
    note "reprotest --variations=$variations, two builds of the package"
    reprotest --store-dir "$work/store" --variations="$variations" --min-cpus="$(nproc)" \
        -s "$work/source" 'bash scripts/package.sh' 'dist/orvanel_*' >"$work/reprotest.log" 2>&1 ||
        status=$?
    local first second
    first=$(find "$work/store/control" -name 'orvanel_*.deb' 2>/dev/null | head -n 1)
    second=$(find "$work/store" -path '*experiment*' -name 'orvanel_*.deb' 2>/dev/null | head -n 1)
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$work/reprotest.log" >&2
        [ -n "$first" ] && [ -n "$second" ] || fail "reprotest failed before it had two packages"
        compare "$(dirname "$first")" "$(dirname "$second")"
        fail "reprotest failed (status $status), and yet the packages agree: see $work/reprotest.log"
    fi
    grep -q 'Reproduction successful' "$work/reprotest.log" ||
        fail "reprotest did not say the build is reproducible: see $work/reprotest.log"
    # What lintian said of either build (package.sh prints it), shown with the result.
    grep '^package: lintian: ' "$work/reprotest.log" | sort -u | sed "s/^/$name: /" || true
    note "$(grep -A3 'Reproduction successful' "$work/reprotest.log" | tr '\n' ' ')"
}

site() {
    local site=$src/build-web/site
    [ -f "$site/index.html" ] || fail "no site in $site (WebSiteBuild makes it)"
    copy_checkout "$work/source"
    note "building the site again in $work/source under umask 0002, ${other_settings[*]:1}"
    (cd "$work/source" && umask 0002 && "${other_settings[@]}" bash scripts/web.sh --build-only) \
        >"$work/web.log" 2>&1 || { tail -n 20 "$work/web.log" >&2; fail "the second build failed: see $work/web.log"; }
    compare "$site" "$work/source/build-web/site"
    note "the same bytes from both builds: $(cd "$site" && ls | tr '\n' ' ')"
}

"$what"
