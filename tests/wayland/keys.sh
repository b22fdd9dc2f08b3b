#!/usr/bin/env bash
# The camera keys natively on Wayland, typed through the compositor's virtual keyboard: the key
# scenario shared with the X11 test (../e2e/key_scenario.sh: S, K and L, Up and Down, a held key,
# which on Wayland GLFW itself repeats from the compositor's delay and rate), and nothing on
# standard error. Usage: keys.sh ORVANEL
set -euo pipefail
source "$(dirname "$0")/session.sh"
source "$E2E_DIR/key_scenario.sh"
[ $# -eq 1 ] || fail "usage: keys.sh ORVANEL"
need_wayland "$1"
unset DISPLAY

start_session "$1"
poll 30 "the window to be 800x600" has_geometry "800 600 * *"
start=$(frame_fountain)
note "stopped: $start"
key_scenario "$start"
no_stderr  # nothing so far, with every key
note "PASS"
