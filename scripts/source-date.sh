#!/usr/bin/env bash
# Prints the release builds' one date, as seconds since 1970: SOURCE_DATE_EPOCH where the caller
# set it, else the time of the checkout's commit (from git, or in a copy without its history from
# the .orvanel-source that debian-root.sh writes). Every date that reaches a package or its record
# comes from here, so two builds of one commit agree whenever and wherever they run.
set -euo pipefail
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] ||
        { echo "source-date: SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH" >&2; exit 1; }
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
cd "$(dirname "$0")/.."
git log -1 --format=%ct 2>/dev/null && exit 0
[ -f .orvanel-source ] && awk '$1 == "date" { print $2; found = 1 } END { exit !found }' .orvanel-source &&
    exit 0
echo "source-date: no git history here: set SOURCE_DATE_EPOCH to the commit's time" >&2
exit 1
