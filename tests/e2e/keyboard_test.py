#!/usr/bin/env python3
# Checks keyboard.py's key table for what its readers rely on: one key per Linux code (the
# Wayland keymap is built from them all), XKB names that are their symbols, and browser events
# that agree with the character typed. Registered in ctest as KeyTableTest; needs no display.
import unittest

from tests.e2e.keyboard import BY_TEXT, KEYS


class KeyTableTest(unittest.TestCase):
    def test_one_key_per_code(self):
        for field in ("linux", "code", "key_code"):
            with self.subTest(field):
                values = [getattr(k, field) for k in KEYS.values()]
                self.assertEqual(len(values), len(set(values)))

    def test_rows_agree(self):
        for name, key in KEYS.items():
            with self.subTest(name):
                self.assertEqual(key.xkb, name)
                if key.text:
                    self.assertEqual(key.key, key.text)
                    self.assertIs(BY_TEXT[key.text], key)
                    self.assertEqual(key.webdriver, key.text)
                else:  # WebDriver's keys that type nothing lie in U+E000 to U+E05D
                    self.assertTrue(0xE000 <= ord(key.webdriver) <= 0xE05D)

    def test_known_keys(self):
        cases = [  # the rows the drivers use, as a US keyboard sends them
            ("s", 31, "KeyS", 83), ("k", 37, "KeyK", 75), ("l", 38, "KeyL", 76),
            ("f", 33, "KeyF", 70), ("a", 30, "KeyA", 65), ("p", 25, "KeyP", 80),
            ("minus", 12, "Minus", 189), ("Up", 103, "ArrowUp", 38),
            ("Down", 108, "ArrowDown", 40), ("Left", 105, "ArrowLeft", 37),
            ("Right", 106, "ArrowRight", 39), ("F4", 62, "F4", 115), ("F12", 88, "F12", 123),
            ("Alt_L", 56, "AltLeft", 18), ("bracketleft", 26, "BracketLeft", 219),
            ("bracketright", 27, "BracketRight", 221), ("Tab", 15, "Tab", 9),
            ("Return", 28, "Enter", 13),
        ]
        for name, linux, code, key_code in cases:
            with self.subTest(name):
                self.assertEqual((KEYS[name].linux, KEYS[name].code, KEYS[name].key_code),
                                 (linux, code, key_code))

    def test_webdriver_values(self):
        cases = [  # the WebDriver standard's table of key values
            ("Tab", "\ue004"), ("Return", "\ue007"), ("Alt_L", "\ue00a"), ("Left", "\ue012"),
            ("Up", "\ue013"), ("Right", "\ue014"), ("Down", "\ue015"), ("F4", "\ue034"),
            ("F12", "\ue03c"),
        ]
        for name, value in cases:
            with self.subTest(name):
                self.assertEqual(KEYS[name].webdriver, value)


if __name__ == "__main__":
    unittest.main()
