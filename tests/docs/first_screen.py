#!/usr/bin/env python3
"""The README's first screen holds what a user needs before the first run: the command that
runs the demo, the whole table of keys and the command that tests it, all within its first 60
lines. Python's standard library only.

    first_screen.py ROOT
"""
import os
import sys

LINES = 60
NEEDED = [
    ("the run command", "    bash scripts/run.sh"),
    ("the end of the keys", "<!-- End of the keys. -->"),
    ("the test command", "    bash scripts/test.sh"),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(os.path.join(sys.argv[1], "README.md"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    problems = []
    for what, line in NEEDED:
        if line not in lines:
            problems.append("README.md has no line %r (%s)" % (line, what))
        elif lines.index(line) >= LINES:
            problems.append("README.md: %s is on line %d, below its first %d lines"
                            % (what, lines.index(line) + 1, LINES))
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("PASS: the run command, the keys and the test command are in the README's first "
              "%d lines" % LINES)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
