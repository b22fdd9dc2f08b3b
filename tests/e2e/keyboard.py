#!/usr/bin/env python3
# The one table of key names for the Python test drivers: each key's Linux input code and XKB
# symbol (the Wayland keyboards, tests/wayland) and what a browser's key event carries for it on
# a US keyboard (the browser tests, tests/web). Names are XKB's, as xdotool takes them.
import collections
import string

# linux: Linux input key code; xkb: XKB key symbol; key, code, key_code: the DOM key event's
# key, code and keyCode; text: the character typed, or None.
Key = collections.namedtuple("Key", "linux xkb key code key_code text")

_LETTER_CODES = dict(zip("qwertyuiop", range(16, 26)), **dict(zip("asdfghjkl", range(30, 39))),
                     **dict(zip("zxcvbnm", range(44, 51))))

KEYS = {letter: Key(_LETTER_CODES[letter], letter, letter, "Key" + letter.upper(),
                    ord(letter.upper()), letter) for letter in string.ascii_lowercase}
KEYS.update({
    "minus": Key(12, "minus", "-", "Minus", 189, "-"),
    "bracketleft": Key(26, "bracketleft", "[", "BracketLeft", 219, "["),
    "bracketright": Key(27, "bracketright", "]", "BracketRight", 221, "]"),
    "Up": Key(103, "Up", "ArrowUp", "ArrowUp", 38, None),
    "Down": Key(108, "Down", "ArrowDown", "ArrowDown", 40, None),
    "Left": Key(105, "Left", "ArrowLeft", "ArrowLeft", 37, None),
    "Right": Key(106, "Right", "ArrowRight", "ArrowRight", 39, None),
    "F4": Key(62, "F4", "F4", "F4", 115, None),
    "F12": Key(88, "F12", "F12", "F12", 123, None),
    "Alt_L": Key(56, "Alt_L", "Alt", "AltLeft", 18, None),
})

# The same keys by the character they type ("-" for minus), for lists written as typed.
BY_TEXT = {k.text: k for k in KEYS.values() if k.text}


def known():
    """The names, for a message about one that is not among them."""
    return " ".join(sorted(KEYS))
