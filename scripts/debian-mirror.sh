#!/usr/bin/env bash
# Prints the address of the Debian archive that this machine's apt uses, read from its own
# source lists (one-line .list files and deb822 .sources files, where apt-config says they are):
# a machine behind a local mirror reaches Debian's packages there and nowhere else. Called by
# scripts/debian-root.sh (debootstrap) and scripts/windows-libraries.sh (apt-get source).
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

list=/etc/apt/sources.list
parts=/etc/apt/sources.list.d
eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d 2>/dev/null)" || true
parts=${parts%/}
files=()
[ -f "$list" ] && files+=("$list")
for file in "$parts"/*.list "$parts"/*.sources; do
    [ -f "$file" ] && files+=("$file")
done
[ ${#files[@]} -gt 0 ] || { echo "debian-mirror: no apt source lists in $list or $parts" >&2; exit 1; }

# Prints "URI SUITE" for every enabled deb or deb-src entry with the main component, in the order
# apt reads them. One-line entries may carry [options] after the type; deb822 paragraphs may be
# switched off with "Enabled: no"; '#' starts a comment in both.
entries() {
    awk '
    function flush(   n, u, s, i, j, us, ss) {
        if (types ~ /(^| )deb(-src)?( |$)/ && (" " comps " ") ~ / main / && tolower(enabled) != "no") {
            n = split(uris, us, " "); split(suites, ss, " ")
            for (i = 1; i <= n; i++) for (j in ss) print us[i], ss[j]
        }
        types = uris = suites = comps = ""; enabled = "yes"
    }
    FNR == 1 { flush(); deb822 = FILENAME ~ /\.sources$/ }
    deb822 && /^#/ { next }
    { sub(/#.*/, "") }
    !deb822 {
        if ($1 != "deb" && $1 != "deb-src") next
        i = 2
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        types = $1; uris = $i; suites = $(i + 1); comps = ""
        for (k = i + 2; k <= NF; k++) comps = comps " " $k
        flush(); next
    }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { last = last " " $0; set(field, last); next }
    { field = tolower(substr($0, 1, index($0, ":") - 1)); last = substr($0, index($0, ":") + 1); set(field, last) }
    function set(name, value) {
        gsub(/[ \t]+/, " ", value); sub(/^ /, "", value); sub(/ $/, "", value)
        if (name == "types") types = value
        else if (name == "uris") uris = value
        else if (name == "suites") suites = value
        else if (name == "components") comps = value
        else if (name == "enabled") enabled = value
    }
    END { flush() }
    ' "${files[@]}"
}

# The entry of the release asked for, or else of this machine's own release; never cdrom.
mirror=$(entries | awk -v want="$release" -v host="$host" '
    $1 ~ /^cdrom:/ { next }
    $2 == want && !exact { exact = $1 }
    $2 == host && !own { own = $1 }
    END { print (exact ? exact : own) }')
[ -n "$mirror" ] ||
    { echo "debian-mirror: no apt source serves $release main (read: ${files[*]})" >&2; exit 1; }
echo "${mirror%/}"
