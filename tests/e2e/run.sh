#!/usr/bin/env bash
# Runs end-to-end scenarios on one session backend: the backend's session is started once, then
# each scenario in turn drives the program in it. This is what ctest and the package test call.
#
#   run.sh BACKEND TARGET SCENARIO [ARG...] [+ SCENARIO [ARG...]]...
#
# BACKEND names backends/BACKEND.sh, TARGET is what it runs (see harness.sh), each SCENARIO names
# scenarios/SCENARIO.sh, which defines scenario_SCENARIO; its ARGs are that function's. A
# scenario the backend cannot run ends the run as not applicable, with the backend's reason.
# E2E_NAME (default: BACKEND) prefixes every line, as ctest names the test.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage: run.sh BACKEND TARGET SCENARIO [ARG...] [+ SCENARIO [ARG...]]..." >&2
    exit 2
fi
E2E_NAME=${E2E_NAME:-$1}
source "$(dirname "$0")/harness.sh"
backend=$1
TARGET=$2
shift 2
[ -f "$E2E_DIR/backends/$backend.sh" ] || fail "no backend $backend in $E2E_DIR/backends"
source "$E2E_DIR/backends/$backend.sh"

# Some sessions need a D-Bus session bus of their own, ended with the run.
if [ "${BACKEND_NEEDS_BUS:-}" = yes ] && [ -z "${ORVANEL_E2E_BUS:-}" ]; then
    need_tools dbus-run-session
    ORVANEL_E2E_BUS=1 exec dbus-run-session -- bash "$0" "$backend" "$TARGET" "$@"
fi

# The scenarios, split at "+", each checked against the backend before anything starts.
scenarios=()
arguments=()
current=""
for word in "$@" +; do
    if [ "$word" = + ]; then
        [ -n "$current" ] || fail "an empty scenario in: $*"
        scenarios+=("$current")
        current=""
        continue
    fi
    if [ -z "$current" ]; then
        current=$word
        [ -f "$E2E_DIR/scenarios/$current.sh" ] || fail "no scenario $current in $E2E_DIR/scenarios"
        arguments+=("")
    else
        arguments[-1]+="${arguments[-1]:+ }$word"
    fi
done

harness_begin
# A run that its registration knows cannot hold here (matrix.cmake: a driver that cannot show its
# frames on this release) says why and ends as not applicable.
[ -z "${E2E_NOT_APPLICABLE:-}" ] || not_applicable "$E2E_NOT_APPLICABLE"
backend_check
for scenario in "${scenarios[@]}"; do
    if ! reason=$(backend_supports "$scenario"); then
        not_applicable "$scenario on $backend: $reason"
    fi
    source "$E2E_DIR/scenarios/$scenario.sh"
done
session_start
for i in "${!scenarios[@]}"; do
    note "scenario ${scenarios[$i]}${arguments[$i]:+ ${arguments[$i]}}"
    # shellcheck disable=SC2086  # the arguments are words
    "scenario_${scenarios[$i]}" ${arguments[$i]}
done
note "PASS"
