#!/usr/bin/env python3
"""The keys in every place a user reads them, written from the one table app/keys.txt: the
README, the manual page, --help, the page's line of keys and touch buttons and its hint for a
visitor who pressed nothing, and the Windows zip's README.txt. Each place holds its keys as a
block that this script writes whole.

    keys.py                            writes the blocks from the table
    keys.py --check [--program PATH]   changes nothing; fails naming each place whose block
                                       differs from the table, and each key the program handles
                                       that the table does not name (or the other way round);
                                       given the program, also when its --help differs

Python's standard library only. The key events the page's buttons send come from the Python
drivers' one table of key names, tests/e2e/keyboard.py.
"""
import argparse
import collections
import difflib
import functools
import html
import os
import re
import runpy
import subprocess
import sys
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = "app/keys.txt"
WRITTEN = "The keys, written by scripts/keys.py from app/keys.txt: edit them there."
END = "End of the keys."

# A row of the table; each of its columns but `words` and `short` holds one entry per command.
Row = collections.namedtuple("Row", "keys words short page buttons commands")
# One command of a row: its keys, the alternatives in the table's order (its button presses the
# first), and its button's label as the table writes it ("" for none).
Command = collections.namedtuple("Command", "keys button")

# What joins the keys of a row: the alternatives of one command, and its two commands.
JOINS = re.compile(r"(, | or | / |keypad )")
# The keys named by a word, as the desktop's docs write them.
NAMED_KEYS = {"Up", "Down", "Left", "Right"}
# Glyphs on the buttons: shown, but not read out.
GLYPHS = set("◀▶⟲⟳▲▼")


def split_pair(text, count, separator=" / "):
    parts = text.split(separator)
    if count == 1:
        return [text]
    if len(parts) != count:
        raise SystemExit("%s: %r does not name %d commands" % (TABLE, text, count))
    return parts


def read_table():
    rows = []
    with open(os.path.join(ROOT, TABLE), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            cells = [cell.strip() for cell in line.split("|")]
            if len(cells) != 5:
                raise SystemExit("%s:%d: 5 columns, not %d" % (TABLE, number, len(cells)))
            keys, words, short, page, buttons = cells
            count = 2 if " / " in keys else 1
            commands = []
            for command_keys, button in zip(split_pair(keys, count),
                                            split_pair(buttons, count) if buttons != "-"
                                            else [""] * count):
                commands.append(Command(re.split(r", | or ", command_keys), button))
            rows.append(Row(keys, words, short, page, buttons, commands))
    return rows


def key_tokens(text):
    """The keys and what joins them, in order, as (is_key, text)."""
    tokens = []
    for part in JOINS.split(text):
        if not part:
            continue
        joins = bool(JOINS.fullmatch(part))
        if tokens and joins and not tokens[-1][0]:
            tokens[-1] = (False, tokens[-1][1] + part)  # " or " and "keypad " in one
        else:
            tokens.append((not joins, part))
    return tokens


# --- the places -----------------------------------------------------------------------------

def readme(rows):
    lines = ["", "| Key | What it does |", "|---|---|"]
    for row in rows:
        keys = "".join(("`%s`" % t if t not in NAMED_KEYS else t) if is_key else t
                       for is_key, t in key_tokens(row.keys))
        lines.append("| %s | %s |" % (keys, row.words))
    return lines + [""]


def roff(text):
    return text.replace("\\", "\\e").replace("-", "\\-").replace("°", "\\(de")


def manual_page(rows):
    lines = []
    for row in rows:
        tokens = key_tokens(row.keys)
        arguments = []
        for is_key, text in tokens:
            text = roff(text)
            arguments.append('"%s"' % text if " " in text else text)
        macro = ".B" if len(tokens) == 1 else (".BR" if tokens[0][0] else ".RB")
        words = row.words[0].upper() + row.words[1:] + "."
        lines += [".TP", "%s %s" % (macro, " ".join(arguments)), roff(words)]
    return lines


def ascii_words(text):
    return text.replace("°", " degree")


def help_lines(rows):
    """--help's lines of keys, two commands' rows to a line."""
    key_width = max(len(row.keys) for row in rows) + 2
    short_width = max(len(row.short) for row in rows) + 2
    cells = ["%-*s%s" % (key_width, row.keys, row.short) for row in rows]
    lines = []
    for i in range(0, len(cells), 2):
        left = "%-*s" % (key_width + short_width, cells[i])
        lines.append(("  " + left + (cells[i + 1] if i + 1 < len(cells) else "")).rstrip())
    for line in lines:
        if not line.isascii() or len(line) > 79:
            raise SystemExit("%s: the help line %r must be ASCII and fit in 79 columns"
                             % (TABLE, line))
    return lines


def help_source(rows):
    return ['    "%s\\n"' % line.replace("\\", "\\\\").replace('"', '\\"')
            for line in help_lines(rows)]


def zip_readme(rows):
    key_width = max(len(row.keys) for row in rows) + 4
    lines = []
    for row in rows:
        wrapped = textwrap.wrap(ascii_words(row.words), 78 - 2 - key_width)
        lines.append("  %-*s%s" % (key_width, row.keys, wrapped[0]))
        lines += [" " * (2 + key_width) + more for more in wrapped[1:]]
    return lines


@functools.lru_cache(maxsize=None)
def drivers_keys():
    """The names tests/e2e/keyboard.py defines, run from its file: the scripts are no package
    of the tests."""
    return runpy.run_path(os.path.join(ROOT, "tests", "e2e", "keyboard.py"))


def dom_key(name):
    """The key event a button sends for a desktop key, from the drivers' key table."""
    keyboard = drivers_keys()
    key = (keyboard["KEYS"].get(name.lower() if len(name) == 1 else name) or
           keyboard["BY_TEXT"].get(name))
    if key is None:
        raise SystemExit("%s: no key event for %r in tests/e2e/keyboard.py" % (TABLE, name))
    return key


# What the page says of its buttons, above them.
BUTTONS_COMMENT = """\
  <!-- Each button presses the key it names (data-key, data-code, data-key-code: the key event's
       fields), so the program hears it as that key. A screen reader reads its name in words
       (aria-label), not its glyph. -->""".split("\n")


def page(rows):
    lines = []
    for row in rows:
        if row.page == "-":
            continue  # named with another row's keys
        keys, _, word = row.page.partition(" ")
        kbd = "/".join("<kbd>%s</kbd>" % html.escape(k) for k in keys.split("/"))
        lines.append('  <span class="key">%s %s</span>' % (kbd, html.escape(word)))
    lines += BUTTONS_COMMENT
    for row in rows:
        for command in row.commands:
            if not command.button:
                continue
            key = dom_key(command.keys[0])
            label = command.button.partition(" = ")[0]
            name = button_name(command)
            shown = "".join('<span aria-hidden="true">%s</span>' % c if c in GLYPHS
                            else html.escape(c) for c in label)
            named = ' aria-label="%s"' % html.escape(name) if name != label else ""
            lines.append('  <button class="pad" type="button" data-key="%s" data-code="%s" '
                         'data-key-code="%d"%s>%s</button>'
                         % (html.escape(key.key), key.code, key.key_code, named, shown))
    return lines


# The key a hint names, in words where its sign alone is hard to read.
HINT_KEY_WORDS = {"-": "the minus key (-)"}


def command_named(rows, short):
    """The one command of the row whose short words are `short`."""
    for row in rows:
        if row.short == short and len(row.commands) == 1:
            return row.commands[0]
    raise SystemExit("%s: no row of one command does %r" % (TABLE, short))


def button_name(command):
    label, _, name = command.button.partition(" = ")
    return name or "".join(c for c in label if c not in GLYPHS).strip()


def page_hint(rows):
    """The page's hint after the camera has flown past the fountain: drift slower twice, which
    turns the drift back towards it, then stop; in keys, and in the buttons' words."""
    slower = command_named(rows, "drift slower")
    stop = command_named(rows, "stop")
    key = HINT_KEY_WORDS.get(slower.keys[0], slower.keys[0])
    return ["    const HINT_KEYS = 'The camera has flown past the fountain. Press %s twice to ' +"
            % key,
            "        'fly back to it, then %s to stop.';" % stop.keys[0],
            "    const HINT_BUTTONS = 'The camera has flown past the fountain. Tap %s twice to fly "
            "back ' +" % button_name(slower),
            "        'to it, then tap %s.';" % button_name(stop)]


def marked(comment):
    """The block between the two marker lines, whatever comment syntax holds them."""
    def find(lines, path):
        begins = [i for i, line in enumerate(lines) if WRITTEN in line]
        ends = [i for i, line in enumerate(lines) if END in line]
        if len(begins) != 1 or len(ends) != 1 or ends[0] < begins[0]:
            return "no block of keys between one line %s and one line %s" % (
                comment % WRITTEN, comment % END)
        return begins[0] + 1, ends[0]
    return find


def under_heading(lines, path):
    """README.txt's keys: under its heading "Keys" and its underline, to the next blank line."""
    for i in range(len(lines) - 1):
        if lines[i] == "Keys" and set(lines[i + 1]) == {"-"}:
            end = i + 2
            while end < len(lines) and lines[end].strip():
                end += 1
            return i + 2, end
    return "no heading Keys underlined with dashes"


# Each place: its file, how its block is found, how the table is written there.
PLACES = [
    ("README.md", marked("<!-- %s -->"), readme),
    ("packaging/orvanel.6", marked('.\\" %s'), manual_page),
    ("app/CommandLine.cpp", marked("// %s"), help_source),
    ("web/index.html", marked("<!-- %s -->"), page),
    ("web/page.js", marked("// %s"), page_hint),
    ("packaging/windows/README.txt", under_heading, zip_readme),
]


# --- the checks -----------------------------------------------------------------------------

# The program's names for the keys the table names (GLFW_KEY_...); a letter or F12 is its own.
GLFW_NAMES = {"]": "RIGHT_BRACKET", "[": "LEFT_BRACKET", "-": "MINUS", "keypad +": "KP_ADD",
              "keypad -": "KP_SUBTRACT", "Up": "UP", "Down": "DOWN", "Left": "LEFT",
              "Right": "RIGHT"}
# Where the program turns keys into commands: the camera's keys and the window's F12.
HANDLERS = ("camera/FlyCamera.cpp", "app/Application.cpp")


def handled_keys():
    found = set()
    for path in HANDLERS:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            found |= set(re.findall(r"\bGLFW_KEY_(\w+)", f.read()))
    return found


def key_problems(rows):
    named = {GLFW_NAMES.get(k, k.upper()) for row in rows for c in row.commands for k in c.keys}
    handled = handled_keys()
    return (["the program handles GLFW_KEY_%s (%s), which %s does not name"
             % (k, " or ".join(HANDLERS), TABLE) for k in sorted(handled - named)] +
            ["%s names GLFW_KEY_%s, which the program does not handle (%s)"
             % (TABLE, k, " or ".join(HANDLERS)) for k in sorted(named - handled)])


def program_help(program):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([program, "--help"], env=environment, capture_output=True, text=True,
                         timeout=60)
    lines = run.stdout.splitlines()
    if run.returncode != 0 or "Keys:" not in lines:
        return None
    start = lines.index("Keys:") + 1
    end = start
    while end < len(lines) and lines[end].startswith("  "):
        end += 1
    return lines[start:end]


def differs(name, have, want):
    print("FAIL: %s: the keys differ from %s (python3 scripts/keys.py writes them):"
          % (name, TABLE))
    sys.stdout.writelines(difflib.unified_diff([line + "\n" for line in have],
                                               [line + "\n" for line in want],
                                               name + " as it is", name + " from the table"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--program")
    arguments = parser.parse_args()
    rows = read_table()
    failed = False
    for path, find, render in PLACES:
        full = os.path.join(ROOT, path)
        with open(full, encoding="utf-8") as f:
            text = f.read()
        lines = text.split("\n")
        block = find(lines, path)
        if isinstance(block, str):
            print("FAIL: %s: %s" % (path, block))
            failed = True
            continue
        start, end = block
        want = render(rows)
        if lines[start:end] == want:
            continue
        if arguments.check:
            differs(path, lines[start:end], want)
            failed = True
        else:
            with open(full, "w", encoding="utf-8") as f:
                f.write("\n".join(lines[:start] + want + lines[end:]))
            print("keys: wrote %s" % path)
    for problem in key_problems(rows):
        print("FAIL: " + problem)
        failed = True
    if arguments.program:
        have = program_help(arguments.program)
        if have is None:
            print("FAIL: %s --help gives no keys" % arguments.program)
            failed = True
        elif have != help_lines(rows):
            differs(arguments.program + " --help", have, help_lines(rows))
            failed = True
    if arguments.check and not failed:
        print("PASS: the keys in %s%s are the table's, and the program handles each of them"
              % (", ".join(p for p, _, _ in PLACES),
                 " and " + arguments.program + " --help" if arguments.program else ""))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
