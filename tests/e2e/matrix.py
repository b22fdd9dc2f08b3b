#!/usr/bin/env python3
# The one table of the end-to-end tests: which session backend runs which scenarios, with which
# target, under which driver profile (tests/drivers/NAME.env) and time limit; what each backend
# can do and, where it cannot, why; which contract steps each scenario calls; and the GL tests
# run again under each driver profile; and the browser engines the site's tests (tests/web) run
# in, with what each cannot do and why; and the ctest labels of each. CMake registers the tests
# from it at configure time (as_json), run.py runs one of its rows, and matrix_test.py checks that
# every backend defines the steps its scenarios call.
#
#   python3 -m tests.e2e.matrix json    prints the tests' table for CMake as JSON (as_json)
import collections
import json
import sys

# A run of scenarios on one backend, its session started once. scenarios: (name, arguments...)
# tuples, run in order; target: a CMake target whose file the backend runs, or a place a group
# names (windows_release: the release zip's work folder; a root for the package test); files:
# CMake targets whose files the arguments name as {target}; profile: a driver profile; env:
# NAME=VALUE pairs more; not_here: a reason the run cannot hold on any machine of today, said
# instead of running it; group: the CMake file that registers it (package: scripts, not ctest);
# fixture: a ctest fixture it needs; labels: ctest labels of its own beside those every row
# gets (row_labels).
Row = collections.namedtuple(
    "Row", "name timeout backend target scenarios profile env not_here group fixture files labels")


def row(name, timeout, backend, target, *scenarios, profile=None, env=(), not_here=None,
        group="e2e", fixture=None, files=(), labels=()):
    return Row(name, timeout, backend, target, tuple(s if isinstance(s, tuple) else (s,)
                                                     for s in scenarios),
               profile, tuple(env), not_here, group, fixture, tuple(files), tuple(labels))


# The ctest labels, by which the test presets (CMakePresets.json) choose what a run takes. A row
# is labelled with the kind of session it runs in (e2e: an X11 session or none at all; wayland;
# windows: the Windows release under wine), its backend, "drivers" for the driver matrix, its
# driver profile, and its own labels. Two of those say what a run may leave out: "repeat", the
# code of ours that a run on llvmpipe already takes, again under another driver (the sanitizer
# run leaves it out), and "once", what a CI run runs on one Debian release only.
SESSIONS = {"x11": "e2e", "none": "e2e", "sway": "wayland", "mutter": "wayland",
            "kwin": "wayland", "weston": "wayland", "wine": "windows", "root": "package"}


def row_labels(r):
    return ([SESSIONS[r.backend], r.backend] + (["drivers"] if r.group == "drivers" else [])
            + ([r.profile] if r.profile else []) + list(r.labels))


# The timeouts are for a machine under load (scripts/stress-e2e.sh), several times an idle run;
# the Wayland ones leave room for the sanitizer build, whose window appears only after about 10 s.
ROWS = (
    # The real executable under a private X server.
    row("e2e_start_and_close", 120, "x11", "orvanel", "start_close"),
    row("e2e_fullscreen_and_resize", 240, "x11", "orvanel", "fullscreen"),
    row("e2e_camera_keys_and_mouse", 360, "x11", "orvanel", "keys"),
    row("e2e_lost_display", 120, "x11", "orvanel", "lost_display"),
    # Below OpenGL 4.0 the program falls back to OpenGL ES 3.0: like a Raspberry Pi 4's driver
    # (GL 3.1, ES 3.1) and like an older PC's (GL 3.3, ES 3.0).
    row("e2e_es_fallback_pi_like", 480, "x11", "orvanel", "start_close", "keys", "fullscreen",
        profile="pi-like"),
    row("e2e_es_fallback_older_pc", 480, "x11", "orvanel", "start_close", "keys", "fullscreen",
        profile="older-pc"),
    # Starts that must end at once with status 1 and one line (scenarios/test_failure.py).
    row("e2e_fails_without_display", 60, "none", "orvanel", ("failure", "no_display")),
    row("e2e_fails_without_opengl_es_3", 90, "x11", "orvanel", ("failure", "no_opengl_es_3")),
    row("e2e_fails_on_link_error", 90, "x11", "orvanel_badlink", ("failure", "link_error")),
    row("e2e_fails_on_compile_error", 90, "x11", "orvanel_badcompile",
        ("failure", "compile_error")),
    row("e2e_fails_on_truncated_sprite", 90, "x11", "orvanel_badsprite",
        ("failure", "truncated_sprite")),
    row("e2e_fails_on_text_sprite", 90, "x11", "orvanel_textsprite", ("failure", "text_sprite")),
    row("e2e_fails_on_truncated_icon", 90, "x11", "orvanel_badicon",
        ("failure", "truncated_icon")),

    # Natively on Wayland: sway on its headless backend; GNOME's mutter, KDE's kwin, and weston
    # without an input seat; each a compositor of its own, no GPU.
    row("wayland_start_and_close", 120, "sway", "orvanel", "start_close", group="wayland"),
    row("wayland_start_and_close_with_display", 120, "sway", "orvanel", "start_close",
        env=["ORVANEL_SWAY_WITH_X11=1"], group="wayland"),
    row("wayland_fullscreen_and_resize", 600, "sway", "orvanel", "fullscreen", "scaled_output",
        group="wayland"),
    row("wayland_camera_keys", 480, "sway", "orvanel", "keys", group="wayland"),
    row("wayland_lost_display", 120, "sway", "orvanel", "lost_display", group="wayland"),
    # The fallback to OpenGL ES 3.0 through EGL, as GLFW creates Wayland contexts.
    row("wayland_es_fallback_pi_like", 240, "sway", "orvanel", "start_close", "keys",
        profile="pi-like", group="wayland"),
    # The compositor killed at points inside the frame: in start-up once the window exists, in
    # the first event rounds and swaps (the first shows the window), in a later round and swap,
    # and before an event round whose first meeting with the dead compositor is its flush.
    row("wayland_lost_display_in_frame", 420, "sway", "orvanel",
        ("lost_display_in_frame", "{orvanel_compositor_killer}", "window", "events:1", "swap:1",
         "events:2", "swap:2", "events:12", "swap:12", "write:3", "write:12"),
        group="wayland", files=["orvanel_compositor_killer"]),
    row("wayland_no_seat", 90, "weston", "orvanel", ("failure", "no_seat"), group="wayland"),
    row("wayland_gnome", 480, "mutter", "orvanel", "start_close", "lost_display",
        group="wayland"),
    row("wayland_kde", 480, "kwin", "orvanel", "start_close", "lost_display", group="wayland"),

    # The Windows release under wine, as a Windows user runs it, and the start-up failures a
    # Windows user sees in a message box (scenarios/test_windows_failure_box.py): a driver below
    # OpenGL 4.0, and one that makes no desktop context at all, which leaves the Windows program,
    # with no fallback, no window to open.
    row("WindowsReleaseUnderWine", 900, "wine", "windows_release", "start_close", "keys",
        "fullscreen", group="windows", fixture="windows_release_zip", labels=["once"]),
    row("WindowsStartFailureUnderWine", 300, "wine", "windows_release",
        ("windows_failure_box", "opengl_3_3"), group="windows", fixture="windows_release_zip",
        labels=["once"]),
    row("WindowsNoContextUnderWine", 300, "wine", "windows_release",
        ("windows_failure_box", "no_context"), profile="es-only", group="windows",
        fixture="windows_release_zip", labels=["once"]),

    # The other drivers (tests/drivers/); softpipe has none: the fountain barely rises at its
    # frame rate, and its GL tests read the picture back instead. The ES-only stack's scenarios
    # only drive the start-up path that its GL tests and its failing start take.
    row("e2e_driver_zink", 480, "x11", "orvanel", "start_close", "keys", profile="zink",
        not_here="zink on lavapipe draws but shows nothing on Xvfb (docs/drivers.md), its GL "
                 "tests ran",
        group="drivers", labels=["repeat"]),
    row("e2e_driver_es_only", 480, "x11", "orvanel", "start_close", "keys", profile="es-only",
        group="drivers", labels=["repeat"]),
    # The same through EGL, as GLFW makes Wayland contexts: the ES-only EGL offers no desktop
    # API.
    row("wayland_driver_es_only", 480, "sway", "orvanel", "start_close", "keys",
        profile="es-only", group="drivers", labels=["repeat"]),
    # An ES-only driver whose ES is below 3.0 too: no context at all can run the fountain.
    row("e2e_driver_es_only_below_es_3", 90, "x11", "orvanel", ("failure", "no_context_at_all"),
        profile="es-only", group="drivers"),

    # The installed package in a Debian root (scripts/package-test.sh names the root).
    row("package_start_and_close", 120, "root", "root", "start_close", group="package"),
)

# The GL tests that the ES fallback runs too, run once more under each profile as NAMEOnSUFFIX,
# where the program must choose PATH (desktop or es): the tests' window stops at once when it
# chose the other. softpipe draws about one 800 x 600 frame in two seconds: minutes each. Each is
# labelled gl, drivers and its profile, and with its own labels: the ES-only stack's start-up is
# a path of its own, the others take llvmpipe's (repeat).
GL_TESTS = ("OpenGLSupportGLTest", "SceneGLTest", "ParticleShadersGLTest",
            "ParticleSystemGLTest", "ClockRebaseGLTest", "ApplicationGLTest",
            "ApplicationLifetimeGLTest")
GLProfile = collections.namedtuple("GLProfile", "suffix path profile timeout labels")
GL_PROFILES = (
    GLProfile("OlderPC", "es", "older-pc", None, ("repeat",)),
    GLProfile("Softpipe", "es", "softpipe", 900, ("repeat",)),
    GLProfile("Zink", "desktop", "zink", None, ("repeat",)),
    GLProfile("ESOnly", "es", "es-only", None, ()),
)

# What each backend cannot do, and why: a scenario's name or a step of one ("desktop_entry",
# "mouse", "window_position"). only: the scenarios and steps it can do, all else answered with
# `reason`.
Backend = collections.namedtuple("Backend", "cannot only reason")


def backend(cannot=None, only=None, reason=None):
    return Backend(dict(cannot or {}), only, reason)


_MESSAGE_BOX = "a message box is the Windows program's"
_NO_SCALE = "Xvfb's screen has no scale of its own"
_XLIB_ENDS = "Xlib ends the process itself when the server goes, wherever in the frame"
_START_AND_LOSS = ("start_close", "lost_display", "desktop_entry")
_START_AND_LOSS_ONLY = "runs start and close and the lost compositor; "
_SAME_ON_SWAY = ("the keys, full screen and resizing take the same Wayland paths on sway, and a "
                 "minute more here")

BACKENDS = {
    "x11": backend({
        "scaled_output": _NO_SCALE + "; sway's output scaled by 2 covers it",
        "lost_display_in_frame": _XLIB_ENDS,
        "windows_failure_box": _MESSAGE_BOX,
    }),
    "none": backend(only=("failure",),
                    reason="there is no window to drive without a window system"),
    "sway": backend({
        "window_position": "Wayland tells a program nothing of its window's place",
        "mouse": "a pointer is the compositor's; the mouse's part runs on X11",
        "windows_failure_box": _MESSAGE_BOX,
        "failure": "start-up failures run on X11, without a display and on weston",
    }),
    "mutter": backend(only=_START_AND_LOSS,
                      reason="mutter " + _START_AND_LOSS_ONLY + _SAME_ON_SWAY),
    "kwin": backend(only=_START_AND_LOSS,
                    reason="kwin " + _START_AND_LOSS_ONLY + _SAME_ON_SWAY),
    "weston": backend(only=("failure",), reason="without a seat there is no window to drive"),
    "wine": backend({
        "desktop_entry": "Windows ties a program to its Start menu entry by its path, not its "
                         "window",
        "scaled_output": _NO_SCALE,
        "lost_display": "what a lost X server does to a Windows program is wine's",
        "lost_display_in_frame": "what a lost X server does to a Windows program is wine's",
        "failure": "the Windows start-up failure runs as windows_failure_box",
    }),
    "root": backend({
        "scaled_output": _NO_SCALE,
        "lost_display_in_frame": _XLIB_ENDS,
        "windows_failure_box": _MESSAGE_BOX,
    }),
}

# The contract steps (contract.STEPS) each scenario calls, and those its optional parts call
# where the backend supports them; a step that contract.Backend does for every backend unless
# one does it otherwise (program_start, program_stderr, window_focus, window_checks) cannot be
# missing and is not listed.
_OPEN_AND_CLOSE = ("check", "start", "stop", "window_shown", "type", "window_picture",
                   "window_geometry", "window_close", "window_gone")
SCENARIOS = {
    "start_close": _OPEN_AND_CLOSE + ("window_identity", "window_fullscreen"),
    "keys": _OPEN_AND_CLOSE + ("key_hold",),
    "fullscreen": _OPEN_AND_CLOSE + ("window_fullscreen", "window_resize"),
    "scaled_output": _OPEN_AND_CLOSE + ("window_fullscreen", "window_resize", "output_scale"),
    "failure": ("check", "start", "stop", "window_gone"),
    "lost_display": _OPEN_AND_CLOSE + ("kill", "lost_display_ending"),
    "lost_display_in_frame": ("check", "start", "stop", "session_pid",
                              "lost_display_ending"),
    "windows_failure_box": ("check", "start", "stop", "window_shown"),
}
PART_STEPS = {"mouse": ("mouse_play",)}


def supports(backend_name, what):
    """None when the backend can do WHAT (a scenario or a step of one); otherwise why not."""
    entry = BACKENDS[backend_name]
    if entry.only is not None:
        return None if what in entry.only else entry.reason
    return entry.cannot.get(what)


# The browser engines that tests/web/site_test.py drives the site in (tests/web/browser.py), and
# what each cannot do and why: "device_pixel_ratio" (a ratio other than 1), "touch" (a touch
# screen), "touch_screen" (a touch screen the page knows of before the first touch),
# "narrow_window" (a window 320 CSS pixels wide), "full_screen" (a page taking the screen),
# "layout_shift" (the page's layout shifts reported), "navigate" (a navigation that does not
# wait for the page's load), "http_cache" (an HTTP cache that the site's service worker takes
# the page's downloads from), "bypass_worker" (a page's loads made past its service worker).
# The tests say those parts are not applicable there; a part an engine is not listed for must
# run, and a driver that cannot do it fails the test.
Engine = collections.namedtuple("Engine", "cannot")

_WEBKIT_WINDOW = ("WebKitWebDriver sets the window only: no device pixel ratio, no touch "
                  "screen")
_NO_FOCUS = ("the browser's window does not have the system's focus (headless, or no window "
             "manager on Xvfb), and a page goes full screen only while it has")
_LAYOUT_SHIFT = "the engine reports no layout shifts (the Layout Instability API is Chromium's)"
_BYPASS = ("no command of its driver makes a page's loads go past the service worker (Chromium's "
           "DevTools has Network.setBypassServiceWorker)")

ENGINES = {
    "chromium": Engine({}),
    "firefox": Engine({
        "touch_screen": "Firefox's WebDriver BiDi emulates no touch screen: the page learns of one "
                        "at the first tap",
        "full_screen": _NO_FOCUS,
        "layout_shift": _LAYOUT_SHIFT,
        "bypass_worker": _BYPASS,
    }),
    "webkit": Engine({
        "device_pixel_ratio": _WEBKIT_WINDOW,
        "touch": _WEBKIT_WINDOW,
        "touch_screen": _WEBKIT_WINDOW,
        "narrow_window": "MiniBrowser's toolbar keeps its window at least 447 pixels wide",
        "full_screen": _NO_FOCUS,
        "layout_shift": _LAYOUT_SHIFT,
        "navigate": "WebKitWebDriver's navigation returns only once the page has loaded",
        "http_cache": "MiniBrowser under WebKitWebDriver runs a private session without an HTTP "
                      "cache: even the page's own fetch with cache 'force-cache' asks the server "
                      "again",
        "bypass_worker": _BYPASS,
    }),
}

# The browser runs, one ctest test each (tests/web/web.cmake), labelled web and their engine: the
# engine, the time limit (a machine under load, several times an idle run), the site's tests it
# runs (site_test.py's function names; all when none are named) and NAME=VALUE pairs for its
# environment.
WebRow = collections.namedtuple("WebRow", "name engine timeout tests env")


def web_row(name, engine, timeout, tests=(), env=()):
    return WebRow(name, engine, timeout, tuple(tests), tuple(env))


WEB_ROWS = (
    web_row("WebSiteChromium", "chromium", 1200),
    web_row("WebSiteFirefox", "firefox", 1200),
    web_row("WebSiteWebKit", "webkit", 1200),
    # The fountain, keys and resizes once more in Chromium, with WebGL2 from ANGLE's OpenGL
    # backend over Mesa's llvmpipe instead of SwiftShader (tests/web/chromium.py).
    web_row("WebSiteChromiumANGLEOnOpenGL", "chromium", 600, ["test_fountain_and_keys"],
            env=["ORVANEL_CHROMIUM_ANGLE=gl"]),
)


def engine_supports(engine, what):
    """None when the browser engine can do WHAT (one of ENGINES' parts); otherwise why not."""
    return ENGINES[engine].cannot.get(what)


def find(name):
    for r in ROWS:
        if r.name == name:
            return r
    raise KeyError(name)


def as_json():
    """What CMake registers (tests/e2e/matrix.cmake, tests/web/web.cmake), as one JSON object
    that its string(JSON) reads: "rows" (name, group, timeout, backend, target, profile,
    fixture, files, labels; null where a row has no profile or fixture), "gl_tests",
    "gl_profiles" (suffix, path, profile, timeout or null, labels) and "web_rows" (name, engine,
    timeout, tests, env, labels). The rest of a row (its scenarios, environment, reasons) run.py
    reads from the table itself."""
    return {
        "rows": [{"name": r.name, "group": r.group, "timeout": r.timeout, "backend": r.backend,
                  "target": r.target, "profile": r.profile, "fixture": r.fixture,
                  "files": list(r.files), "labels": row_labels(r)} for r in ROWS],
        "gl_tests": list(GL_TESTS),
        "gl_profiles": [{"suffix": p.suffix, "path": p.path, "profile": p.profile,
                         "timeout": p.timeout, "labels": ["gl", "drivers", p.profile]
                         + list(p.labels)} for p in GL_PROFILES],
        "web_rows": [{"name": w.name, "engine": w.engine, "timeout": w.timeout,
                      "tests": list(w.tests), "env": list(w.env), "labels": ["web", w.engine]}
                     for w in WEB_ROWS],
    }


if __name__ == "__main__":
    if sys.argv[1:] != ["json"]:
        sys.exit("usage: python3 -m tests.e2e.matrix json")
    print(json.dumps(as_json(), indent=1))
