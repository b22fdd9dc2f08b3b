#!/usr/bin/env python3
"""The real executable asked about itself: --help and --version answered on stdout with status 0,
anything else refused on stderr with status 2, each before any window, so it holds with no
display at all (opening a window there would end in status 1).

    command_line.py ORVANEL
"""
import os
import subprocess
import sys

USAGE = "Usage: orvanel [--help | --version]"

# (arguments, status, what stdout starts with, what stderr starts with)
CASES = [
    (["--help"], 0, USAGE + "\n", ""),
    (["--version"], 0, "orvanel ", ""),
    (["--bogus"], 2, "", "orvanel: unknown option '--bogus'\n" + USAGE + "\n"),
    (["fountain.cfg"], 2, "", "orvanel: unexpected argument 'fountain.cfg'\n" + USAGE + "\n"),
]


def check(program, arguments, status, out_start, err_start):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([program] + arguments, env=environment, capture_output=True, text=True,
                         timeout=60)
    problems = []
    if run.returncode != status:
        problems.append("status %d, not %d" % (run.returncode, status))
    for name, text, start in (("stdout", run.stdout, out_start), ("stderr", run.stderr, err_start)):
        if not text.startswith(start) or (start == "" and text != ""):
            problems.append("%s %r does not start with %r" % (name, text[:200], start))
    return ["orvanel %s: %s" % (" ".join(arguments), p) for p in problems]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = [p for case in CASES for p in check(sys.argv[1], *case)]
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("PASS: %d command lines answered as expected, with no display" % len(CASES))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
