#!/usr/bin/env python3
"""Every link in the README and the pages of docs/ leads somewhere: a file or folder of the
checkout, and where the link names a heading (#...), a heading of that page with that anchor, as
the site that shows the pages makes anchors. Every page of docs/ is linked from the README, so
none is out of a reader's reach. Links to other sites are left alone: the check needs no network.
Python's standard library only.

    links.py ROOT
"""
import collections
import os
import re
import sys

# [text](target) and ![alt](target), the target up to a space (a title may follow) or ")".
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+\1")
ELSEWHERE = re.compile(r"^[a-z][a-z0-9+.-]*:", re.IGNORECASE)  # https:, mailto:, ...


def prose(path):
    """The page's lines as (number, line, line without its code spans), code blocks left out."""
    lines = []
    fenced = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if fenced or line.startswith("    ") or line.startswith("\t"):
                continue
            line = line.rstrip("\n")
            lines.append((number, line, CODE_SPAN.sub("", line)))
    return lines


def slug(heading):
    """A heading's anchor: lower case, punctuation gone but for - and _, spaces as -."""
    text = re.sub(r"[`*]", "", heading)                       # inline marks, not their words
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)      # a link's words
    text = "".join(c for c in text.lower() if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(path):
    """Every anchor of a page; a heading that comes again gets -1, -2, ... as on that site."""
    seen = collections.Counter()
    found = set()
    for _, line, _ in prose(path):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        found.add(base if not seen[base] else "%s-%d" % (base, seen[base]))
        seen[base] += 1
    return found


def pages(root):
    found = [os.path.join(root, "README.md")]
    for folder, _, names in sorted(os.walk(os.path.join(root, "docs"))):
        found += [os.path.join(folder, n) for n in sorted(names) if n.endswith(".md")]
    return found


def problems_of(root, page):
    problems, linked = [], set()
    for number, _, line in prose(page):
        for target in LINK.findall(line):
            if ELSEWHERE.match(target):
                continue
            where = "%s:%d: %s" % (os.path.relpath(page, root), number, target)
            path, _, anchor = target.partition("#")
            full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not full.startswith(os.path.abspath(root) + os.sep):
                problems.append("%s: leads out of the checkout" % where)
            elif not os.path.exists(full):
                problems.append("%s: no such file or folder" % where)
            elif anchor and not full.endswith(".md"):
                problems.append("%s: an anchor into a file that is not a page" % where)
            elif anchor and anchor not in anchors(full):
                problems.append("%s: no heading with the anchor #%s there" % (where, anchor))
            linked.add(full)
    return problems, linked


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1])
    readme, *docs = pages(root)
    problems, readme_links = problems_of(root, readme)
    for page in docs:
        problems += problems_of(root, page)[0]
        if page not in readme_links:
            problems.append("%s: no link to it in the README" % os.path.relpath(page, root))
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("PASS: every link of the README and %d pages of docs/ leads somewhere, and the "
              "README links every page" % len(docs))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
