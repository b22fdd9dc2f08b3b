#!/usr/bin/env bash
# Prints the address of the Debian archive that this machine's apt uses, as apt itself reads its
# source lists (apt-get indextargets: one-line and deb822 files alike, where apt's configuration
# says they are): a machine behind a local mirror reaches Debian's packages there and nowhere
# else. Called by scripts/debian-root.sh (mmdebstrap) and scripts/windows-libraries.sh (apt-get
# source).
#
#   debian-mirror.sh [RELEASE]    the entry for RELEASE's main component; default: the codename
#                                 of this machine's own release
#
# The archive of this machine's release serves the other releases too, so a root of another
# release is made from the same address. Exits 1 with a message when no entry serves main.
set -euo pipefail

release=${1:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
[ -n "$release" ] || { echo "debian-mirror: this machine names no release codename" >&2; exit 1; }
host=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# "URI SUITE" for every deb or deb-src entry with the main component, in the order apt reads
# them; the entry of the release asked for, or else of this machine's own release; never cdrom.
mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null |
    awk -v want="$release" -v host="$host" '
    $3 != "main" || $1 ~ /^cdrom:/ { next }
    $2 == want && !exact { exact = $1 }
    $2 == host && !own { own = $1 }
    END { print (exact ? exact : own) }')
[ -n "$mirror" ] || { echo "debian-mirror: no apt source serves $release main" >&2; exit 1; }
echo "${mirror%/}"
