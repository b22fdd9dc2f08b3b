#!/usr/bin/env python3
# Reads sway's tree (swaymsg -t get_tree, on standard input) for the sway backend of the
# end-to-end tests (tests/e2e/backends/sway.sh). Usage: window.py PID. Prints the window of that
# process as "id width height x y fullscreen app_id name", its content area in the output's
# logical coordinates, or nothing while the process has no window. An app_id that is not set
# prints "-".
import json
import sys


def nodes(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from nodes(child)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: window.py PID < TREE.json")
    pid = int(sys.argv[1])
    for node in nodes(json.load(sys.stdin)):
        if node.get("pid") != pid:
            continue
        # rect is the container with its border; window_rect is the content within it.
        outer, inner = node["rect"], node["window_rect"]
        print(node["id"], inner["width"], inner["height"], outer["x"] + inner["x"],
              outer["y"] + inner["y"], node.get("fullscreen_mode", 0), node.get("app_id") or "-",
              node.get("name") or "")
        return


main()
