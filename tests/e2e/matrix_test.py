#!/usr/bin/env python3
# Checks the one table of the end-to-end tests (matrix.py) against what it names: the backends,
# scenarios, driver profiles and files of its rows, and every backend module against the contract
# steps of the scenarios the table says it supports. Registered in ctest as MatrixTest; pure, no
# display: the backend modules are imported, never started.
import ast
import json
import os
import pkgutil
import string
import unittest

from tests.e2e import backends, contract, matrix

HERE = os.path.dirname(os.path.abspath(__file__))

DRIVERS = os.path.join(HERE, "..", "drivers")
SCENARIO_DIR = os.path.join(HERE, "scenarios")
BACKEND_DIR = os.path.join(HERE, "backends")
# The groups of rows: the CMake files' (tests/e2e/matrix.cmake) and the package test's.
GROUPS = {"e2e", "wayland", "windows", "drivers", "package"}


def scenario_source(name):
    with open(os.path.join(SCENARIO_DIR, "test_%s.py" % name)) as f:
        return f.read()


def asked_parts():
    """The names the scenarios ask supports() about, besides their own names."""
    asked = set()
    for file in sorted(os.listdir(SCENARIO_DIR)):
        if file.startswith("test_") and file.endswith(".py"):
            tree = ast.parse(scenario_source(file[len("test_"):-len(".py")]))
            for node in ast.walk(tree):
                if (isinstance(node, ast.Call) and isinstance(node.func, ast.Name)
                        and node.func.id == "supports" and node.args
                        and isinstance(node.args[0], ast.Constant)):
                    asked.add(node.args[0].value)
    return asked


def missing_steps(backend_name, backend_class):
    """The contract steps that backend_class leaves undefined though a scenario or part the
    table says backend_name supports calls them: (scenario or part, step) pairs."""
    needed = [(s, step) for s, steps in matrix.SCENARIOS.items() for step in steps
              if matrix.supports(backend_name, s) is None]
    needed += [(p, step) for p, steps in matrix.PART_STEPS.items() for step in steps
               if matrix.supports(backend_name, p) is None]
    return [(what, step) for what, step in needed if not contract.defines(backend_class, step)]


def module_exists(name):
    return name in {module.name for module in pkgutil.iter_modules(backends.__path__)}


class RowTest(unittest.TestCase):
    def test_names_are_unique(self):
        names = [r.name for r in matrix.ROWS]
        self.assertEqual(sorted(set(n for n in names if names.count(n) > 1)), [])

    def test_each_row_names_what_exists(self):
        for r in matrix.ROWS:
            with self.subTest(row=r.name):
                self.assertIn(r.group, GROUPS)
                self.assertIn(r.backend, matrix.BACKENDS)
                self.assertIsInstance(r.timeout, int)
                self.assertGreater(r.timeout, 0)
                self.assertTrue(r.scenarios, "a row without scenarios")
                for name, *_ in r.scenarios:
                    self.assertIn(name, matrix.SCENARIOS)
                if r.profile is not None:
                    self.assertTrue(os.path.isfile(os.path.join(DRIVERS, r.profile + ".env")),
                                    "no driver profile %s.env" % r.profile)
                for pair in r.env:
                    self.assertRegex(pair, r"^[A-Z_][A-Z0-9_]*=")

    def test_each_rows_scenarios_are_its_backends(self):
        """A row that cannot hold on any machine says so itself (not_here); any other row runs
        only what its backend can do, or it would be skipped for ever without saying why."""
        for r in matrix.ROWS:
            if r.not_here:
                continue
            for name, *_ in r.scenarios:
                with self.subTest(row=r.name, scenario=name):
                    self.assertIsNone(matrix.supports(r.backend, name))

    def test_arguments_name_only_the_rows_files(self):
        """run.py fills {NAME} in the arguments from the row's files; CMake passes those."""
        for r in matrix.ROWS:
            for name, *arguments in r.scenarios:
                for argument in arguments:
                    fields = [f for _, f, _, _ in string.Formatter().parse(argument) if f]
                    with self.subTest(row=r.name, argument=argument):
                        self.assertLessEqual(set(fields), set(r.files))

    def test_json_has_the_fields_cmake_reads(self):
        """matrix.cmake and web.cmake read the table's JSON by name: every row, GL profile and
        browser run with its fields, in the table's order, and through JSON as it stands."""
        table = json.loads(json.dumps(matrix.as_json()))
        self.assertEqual([r["name"] for r in table["rows"]], [r.name for r in matrix.ROWS])
        self.assertEqual({tuple(r) for r in table["rows"]},
                         {("name", "group", "timeout", "backend", "target", "profile", "fixture",
                           "files", "labels")})
        self.assertEqual([p["suffix"] for p in table["gl_profiles"]],
                         [p.suffix for p in matrix.GL_PROFILES])
        self.assertEqual(table["gl_tests"], list(matrix.GL_TESTS))
        self.assertEqual([w["name"] for w in table["web_rows"]], [w.name for w in matrix.WEB_ROWS])
        for entry in table["rows"] + table["gl_profiles"] + table["web_rows"]:
            with self.subTest(entry=entry.get("name", entry.get("suffix"))):
                for key, value in entry.items():
                    if key not in ("profile", "fixture", "timeout"):
                        self.assertTrue(value or key in ("files", "tests", "env"),
                                        "an empty %s" % key)

    def test_labels(self):
        """Each test of the table carries the label of its kind of session (or gl, web) and its
        driver profile, which the test presets choose by; a label is one word, as ctest's
        label filters match it."""
        table = matrix.as_json()
        for r in table["rows"]:
            with self.subTest(row=r["name"]):
                self.assertIn(r["labels"][0], set(matrix.SESSIONS.values()))
                self.assertIn(r["backend"], r["labels"])
                if r["profile"]:
                    self.assertIn(r["profile"], r["labels"])
                self.assertEqual(r["group"] == "drivers", "drivers" in r["labels"])
        for p in table["gl_profiles"]:
            self.assertEqual(p["labels"][:3], ["gl", "drivers", p["profile"]])
        for w in table["web_rows"]:
            self.assertEqual(w["labels"], ["web", w["engine"]])
        for entry in table["rows"] + table["gl_profiles"] + table["web_rows"]:
            for label in entry["labels"]:
                self.assertRegex(label, r"^[a-z0-9-]+$")
            self.assertEqual(len(set(entry["labels"])), len(entry["labels"]))


class TableTest(unittest.TestCase):
    def test_each_scenario_has_its_test_function(self):
        for name in matrix.SCENARIOS:
            with self.subTest(scenario=name):
                if not os.path.isfile(os.path.join(SCENARIO_DIR, "test_%s.py" % name)):
                    self.fail("no scenarios/test_%s.py for the scenario %s" % (name, name))
                tree = ast.parse(scenario_source(name))
                functions = [n.name for n in tree.body if isinstance(n, ast.FunctionDef)]
                self.assertIn("test_" + name, functions)

    def test_each_step_is_a_contract_step(self):
        for what, steps in list(matrix.SCENARIOS.items()) + list(matrix.PART_STEPS.items()):
            for step in steps:
                with self.subTest(what=what, step=step):
                    self.assertIn(step, contract.STEPS)
                    self.assertTrue(hasattr(contract.Backend, step))

    def test_each_backends_answers_are_for_names_asked(self):
        """What a backend cannot or only can do is a scenario or a part a scenario asks about:
        a misspelt name would leave the part running where it cannot."""
        known = set(matrix.SCENARIOS) | set(matrix.PART_STEPS) | asked_parts()
        for name, entry in matrix.BACKENDS.items():
            with self.subTest(backend=name):
                self.assertLessEqual(set(entry.cannot) | set(entry.only or ()), known)
                self.assertTrue(entry.only is None or entry.reason, "only without a reason")

    def test_gl_profiles(self):
        for p in matrix.GL_PROFILES:
            with self.subTest(profile=p.suffix):
                self.assertIn(p.path, ("desktop", "es"))
                self.assertTrue(os.path.isfile(os.path.join(DRIVERS, p.profile + ".env")))
                self.assertTrue(p.timeout is None or p.timeout > 0)


class BackendTest(unittest.TestCase):
    def test_each_backend_defines_the_steps_it_is_said_to_support(self):
        for name in matrix.BACKENDS:
            with self.subTest(backend=name):
                if not module_exists(name):
                    self.fail("no module backends/%s.py for the backend %s" % (name, name))
                backend_class = backends.load(name)
                self.assertTrue(issubclass(backend_class, contract.Backend))
                self.assertEqual(backend_class.NAME, name)
                self.assertEqual(missing_steps(name, backend_class), [])

    def test_each_backend_module_is_in_the_table(self):
        """A module that defines BACKEND is a backend the table must name; the others are parts
        that backends are built from. Read, not imported: a part may need what only its
        session's machine has (mutter's D-Bus bindings)."""
        for file in sorted(os.listdir(BACKEND_DIR)):
            name, extension = os.path.splitext(file)
            if extension != ".py" or name == "__init__":
                continue
            with open(os.path.join(BACKEND_DIR, file)) as f:
                tree = ast.parse(f.read())
            if any(isinstance(n, ast.Assign) and any(getattr(t, "id", None) == "BACKEND"
                                                     for t in n.targets) for n in tree.body):
                with self.subTest(module=file):
                    self.assertIn(name, matrix.BACKENDS)

    def test_a_missing_step_is_found(self):
        """The check above, on a backend that closes no window though it supports start_close:
        one that found nothing missing here would pass any backend."""
        class Broken(backends.load("x11")):
            window_close = contract.Backend.window_close

        self.assertIn(("start_close", "window_close"), missing_steps("x11", Broken))


if __name__ == "__main__":
    unittest.main()
