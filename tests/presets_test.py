#!/usr/bin/env python3
# The test presets (CMakePresets.json) against the tests of this build (ORVANEL_TEST_FOLDER, as
# ctest lists them) that they choose by label: every test carries its group's label, every label
# a preset names is one a test carries, and every label a preset leaves out has its reason, which
# scripts/test.sh prints at the end of its run. Registered in ctest as PresetsTest; pure, no
# display: ctest only lists the tests.
import os
import unittest

from tests import presets


class PresetsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.presets = presets.test_presets()
        cls.tests = presets.ctest_tests("--test-dir", os.environ["ORVANEL_TEST_FOLDER"])
        cls.labels = {label for labels in cls.tests.values() for label in labels}

    def filters(self, name):
        return [presets.field(self.presets, name, "filter", kind, "label")
                for kind in ("include", "exclude")]

    def test_every_test_carries_its_groups_label(self):
        self.assertGreater(len(self.tests), 0)
        for test, labels in self.tests.items():
            with self.subTest(test=test):
                self.assertTrue(set(labels) & set(presets.GROUPS), labels)

    def test_every_label_a_preset_names_is_carried(self):
        for name in self.presets:
            for pattern in self.filters(name):
                with self.subTest(preset=name, filter=pattern):
                    self.assertLessEqual(set(presets.labels_of(pattern)), self.labels)

    def test_every_label_left_out_has_its_reason(self):
        """And every reason is for a label the preset leaves out: one that no longer filters
        would be printed for tests that ran."""
        for name, preset in self.presets.items():
            if preset.get("hidden"):
                continue
            with self.subTest(preset=name):
                _, exclude = self.filters(name)
                self.assertEqual(set(presets.labels_of(exclude)),
                                 set(presets.reasons(self.presets, name)))

    def test_a_reason_is_found_through_inherits(self):
        """build-sanitize-again leaves out windows for the reason build-sanitize gives, and e2e
        for its own."""
        reasons = presets.reasons(self.presets, "build-sanitize-again")
        self.assertEqual(reasons["windows"], presets.reasons(self.presets, "build-sanitize")["windows"])
        self.assertIn("e2e", reasons)

    def test_the_label_filters_read(self):
        for pattern, labels in (("^pure$", ["pure"]), ("^(e2e|wayland)$", ["e2e", "wayland"]),
                                ("^(pi-like|older-pc)$", ["pi-like", "older-pc"]), (None, [])):
            self.assertEqual(presets.labels_of(pattern), labels)
        for pattern in ("pure", "^pure", "^(e2e|wayland$", "^e2e_.*$"):
            with self.assertRaises(ValueError):
                presets.labels_of(pattern)


if __name__ == "__main__":
    unittest.main()
