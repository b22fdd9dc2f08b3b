#!/usr/bin/env python3
# The test presets of CMakePresets.json as scripts/test.sh reads them: the build folder a preset
# runs in, and what its label filter leaves out of that folder's tests, each label with the
# reason the preset gives for it (its vendor entry "orvanel.org/left-out", label: reason, merged
# with those of the presets it inherits). ctest itself says which tests a preset takes.
#
#   python3 -m tests.presets folder PRESET     the build folder, named after its configure preset
#   python3 -m tests.presets left-out PRESET   one line "not applicable: REASON (N tests)" for
#                                              each label whose tests PRESET leaves out
import json
import os
import re
import subprocess
import sys

CHECKOUT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEFT_OUT = "orvanel.org/left-out"
# The label of its group that every test carries (tests/CMakeLists.txt names them all).
GROUPS = ("pure", "gl", "e2e", "wayland", "web", "windows", "release", "memcheck")


def test_presets():
    """The test presets by name."""
    with open(os.path.join(CHECKOUT, "CMakePresets.json")) as f:
        return {p["name"]: p for p in json.load(f)["testPresets"]}


def chain(presets, name):
    """The preset and those it inherits, nearest first (CMake prefers the nearest value)."""
    found, todo = [], [name]
    while todo:
        preset = presets[todo.pop(0)]
        found.append(preset)
        inherits = preset.get("inherits", [])
        todo += [inherits] if isinstance(inherits, str) else inherits
    return found


def field(presets, name, *path):
    """A field of the preset as CMake resolves it through its parents: the nearest that sets it."""
    for preset in chain(presets, name):
        value = preset
        for key in path:
            value = value.get(key) if isinstance(value, dict) else None
        if value is not None:
            return value
    return None


def reasons(presets, name):
    """label: reason, for each label the preset says why it leaves out."""
    merged = {}
    for preset in reversed(chain(presets, name)):
        merged.update(preset.get("vendor", {}).get(LEFT_OUT, {}))
    return merged


def labels_of(pattern):
    """The labels a filter's regular expression names, "^(a|b)$" or "^a$" as the presets write
    them."""
    if not pattern:
        return []
    m = re.fullmatch(r"\^(?:\(([a-z0-9|-]+)\)|([a-z0-9-]+))\$", pattern)
    if not m:
        raise ValueError("a label filter not of the form ^(a|b)$: %s" % pattern)
    return (m.group(1) or m.group(2)).split("|")


def ctest_tests(*arguments):
    """name: labels of the tests ctest lists with these arguments, run in the checkout."""
    out = subprocess.run(["ctest", "--show-only=json-v1"] + list(arguments), cwd=CHECKOUT,
                         check=True, capture_output=True, text=True).stdout
    tests = {}
    for test in json.loads(out)["tests"]:
        labels = [p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"]
        tests[test["name"]] = labels[0] if labels else []
    return tests


def left_out(name):
    """(reason, tests) for each label the preset leaves out, in the order of its filter; a test
    left out for a label without a reason comes under None. ctest's listing writes the log of
    a run (Testing/Temporary/LastTest.log): ask before the preset runs, not while it does."""
    presets = test_presets()
    taken = ctest_tests("--preset", name)
    every = ctest_tests("--test-dir", os.path.join(CHECKOUT, field(presets, name,
                                                                  "configurePreset")))
    why = reasons(presets, name)
    excluded = labels_of(field(presets, name, "filter", "exclude", "label"))
    groups = {}
    for test, labels in every.items():
        if test in taken:
            continue
        label = next((label for label in excluded if label in labels), None)
        groups.setdefault(label, []).append(test)
    return [(why.get(label), sorted(groups[label]))
            for label in excluded + [None] if label in groups]


def main(argv):
    if len(argv) != 2 or argv[0] not in ("folder", "left-out"):
        sys.exit("usage: python3 -m tests.presets folder|left-out PRESET")
    if argv[0] == "folder":
        print(field(test_presets(), argv[1], "configurePreset"))
        return 0
    status = 0
    for reason, tests in left_out(argv[1]):
        if reason is None:
            print("presets: %s leaves out %s without a reason" % (argv[1], " ".join(tests)),
                  file=sys.stderr)
            status = 1
        else:
            print("not applicable: %s (%d test%s)" % (reason, len(tests),
                                                     "" if len(tests) == 1 else "s"))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
