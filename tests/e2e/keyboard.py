#!/usr/bin/env python3
# The one table of key names for the Python test drivers: each key's Linux input code and XKB
# symbol (the Wayland keyboards, tests/wayland), what a browser's key event carries for it on a US
# keyboard, and the value WebDriver's key actions name it by (the browser tests, tests/web).
# Names are XKB's, as xdotool takes them.
import collections
import string

# linux: Linux input key code; xkb: XKB key symbol; key, code, key_code: the DOM key event's
# key, code and keyCode; text: the character typed, or None; webdriver: the character, or for a
# key that types none the private-use code point the WebDriver standard gives it.
Key = collections.namedtuple("Key", "linux xkb key code key_code text webdriver")

_LETTER_CODES = dict(zip("qwertyuiop", range(16, 26)), **dict(zip("asdfghjkl", range(30, 39))),
                     **dict(zip("zxcvbnm", range(44, 51))))

KEYS = {letter: Key(_LETTER_CODES[letter], letter, letter, "Key" + letter.upper(),
                    ord(letter.upper()), letter, letter) for letter in string.ascii_lowercase}
KEYS.update({
    "minus": Key(12, "minus", "-", "Minus", 189, "-", "-"),
    "bracketleft": Key(26, "bracketleft", "[", "BracketLeft", 219, "[", "["),
    "bracketright": Key(27, "bracketright", "]", "BracketRight", 221, "]", "]"),
    "Up": Key(103, "Up", "ArrowUp", "ArrowUp", 38, None, "\ue013"),
    "Down": Key(108, "Down", "ArrowDown", "ArrowDown", 40, None, "\ue015"),
    "Left": Key(105, "Left", "ArrowLeft", "ArrowLeft", 37, None, "\ue012"),
    "Right": Key(106, "Right", "ArrowRight", "ArrowRight", 39, None, "\ue014"),
    "F4": Key(62, "F4", "F4", "F4", 115, None, "\ue034"),
    "F12": Key(88, "F12", "F12", "F12", 123, None, "\ue03c"),
    "Alt_L": Key(56, "Alt_L", "Alt", "AltLeft", 18, None, "\ue00a"),
    "Tab": Key(15, "Tab", "Tab", "Tab", 9, None, "\ue004"),
    "Return": Key(28, "Return", "Enter", "Enter", 13, None, "\ue007"),
})

# The same keys by the character they type ("-" for minus), for lists written as typed.
BY_TEXT = {k.text: k for k in KEYS.values() if k.text}


def known():
    """The names, for a message about one that is not among them."""
    return " ".join(sorted(KEYS))
