#!/usr/bin/env bash
# Writes the record of a release's inputs, as Debian's .buildinfo does: the commit and its date,
# the Debian release, the name and version of every installed package the build used (setup.sh's
# set for it and everything that set depends on), any further inputs given, and the release's
# checksums. With it the same bytes can be made again later (README, "Reproducible releases").
#
#   buildinfo.sh SET OUTPUT ARTEFACT [INPUTS_FILE]
#       SET          setup.sh's set the build installed (package, windows, ...)
#       INPUTS_FILE  lines added under Built-From-Sources: (the Windows libraries' sources)
set -euo pipefail
[ $# -ge 3 ] && [ $# -le 4 ] || { echo "usage: buildinfo.sh SET OUTPUT ARTEFACT [INPUTS_FILE]" >&2; exit 2; }
set_=$1 output=$2 artefact=$3 inputs=${4:-}
scripts=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C  # one order for every list, in any locale

# The commit, and whether the checkout differs from it (then the commit alone does not give
# these bytes): from git, or in a copy without its history from debian-root.sh's .orvanel-source.
if commit=$(git -C "$scripts" rev-parse HEAD 2>/dev/null); then
    modified=no
    [ -z "$(git -C "$scripts/.." status --porcelain --untracked-files=no)" ] || modified=yes
elif [ -f "$scripts/../.orvanel-source" ]; then
    commit=$(awk '$1 == "commit" { print $2 }' "$scripts/../.orvanel-source")
    modified=$(awk '$1 == "modified" { print $2 }' "$scripts/../.orvanel-source")
else
    commit=unknown modified=unknown
fi

# The installed closure of the set: what apt-get installed for it, and what that needs to run.
# shellcheck disable=SC2046  # one word per package
closure=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $(bash "$scripts/setup.sh" "--$set_" --list) |
    grep -v '^[ <]' | sort -u)
# shellcheck disable=SC2086
# (dpkg-query fails on an alternative that is not installed; such a package is left out.)
depends=$({ dpkg-query -W -f='${db:Status-Abbrev} ${Package} (= ${Version})\n' $closure 2>/dev/null || true; } |
    awk '$1 == "ii" { $1 = ""; print substr($0, 2) }' | sort -u)
[ -n "$depends" ] || { echo "buildinfo: no installed package found for the $set_ set" >&2; exit 1; }

{
    echo "Format: orvanel-buildinfo 1"
    echo "Artefact: $(basename "$artefact")"
    echo "Git-Commit: $commit"
    echo "Git-Tree-Modified: $modified"
    echo "Source-Date-Epoch: $(bash "$scripts/source-date.sh")"
    echo "Build-Origin: $(. /etc/os-release && echo "$ID $VERSION_CODENAME") ($(cat /etc/debian_version))"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Build-Command: bash scripts/$( [ "$set_" = windows ] && echo package-windows.sh || echo package.sh)"
    echo "Checksums-Sha256:"
    echo " $(sha256sum "$artefact" | cut -d' ' -f1) $(stat -c %s "$artefact") $(basename "$artefact")"
    # Which compiler each name reaches through Debian's alternatives (mingw-w64 installs two
    # thread models under one name).
    echo "Compilers:"
    for compiler in g++ $( [ "$set_" = windows ] && echo x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++); do
        echo " $compiler: $(realpath "$(command -v "$compiler")")"
    done
    if [ -n "$inputs" ]; then
        echo "Built-From-Sources:"
        sed 's/^/ /' "$inputs"
    fi
    echo "Installed-Build-Depends:"
    sed 's/^/ /; $!s/$/,/' <<<"$depends"
} >"$output.partial"
mv "$output.partial" "$output"
