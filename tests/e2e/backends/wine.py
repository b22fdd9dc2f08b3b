# The wine backend: the Windows release as a Windows user runs it. The zip that
# tests/windows/release.sh made in the target (its work folder) is unpacked into C:\Orvanel of a
# fresh wine prefix (wine's own Windows, no mingw-w64, so a missing DLL cannot hide), and
# orvanel.exe runs on a private Xvfb with openbox (xserver.py), where wine hands OpenGL to Mesa
# and shows the program's windows as X11 windows (xwindow.py).
import fnmatch
import glob
import os
import re
import subprocess
import zipfile

from tests.e2e import contract
from tests.e2e import harness
from tests.e2e.backends import xserver, xwindow

# A pristine prefix is kept between runs here, one per wine version.
DEFAULT_CACHE = "/var/cache/orvanel/windows"

# No offer to install .NET or the HTML engine. And no XInput: GLFW loads it for game controllers
# (the program uses none) and unloads it in glfwTerminate, and wine 8's XInput keeps a thread of
# its own that can still run in the unloaded DLL: one close in about fifty, under load, then ends
# with "Unhandled page fault" inside xinput1_4.dll. GLFW does without it.
DLL_OVERRIDES = "mscoree,mshtml=;xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0=d"

# The DLLs of mingw-w64's runtime: the release links them in, so none may be in the prefix.
MINGW_DLLS = ("libstdc++*", "libgcc_s*", "libwinpthread*")


def wine_version():
    """wine's version line, as "wine-8.0 (Debian 8.0~repack-4)"."""
    return harness.run(["wine", "--version"], check=False).strip()


class Wine(xwindow.XWindow, xserver.XSession, contract.Backend):
    NAME = "wine"
    SCREEN = (1920, 1080)
    X_CLASS = "orvanel.exe"  # wine's class for every window of the process, the message box's too

    zip = None
    prefix = None
    folder = None  # C:\Orvanel, where the zip is unpacked

    def check(self):
        """The release zip must be the only one in the work folder's dist/."""
        self.x_need_tools()
        harness.need_tools("wine", "wineserver", "objdump")
        zips = glob.glob(os.path.join(self.target, "build", "dist",
                                      "orvanel-*-windows-x86_64.zip"))
        if len(zips) != 1:
            harness.fail("no single release zip in %s/build/dist: WindowsReleaseZip makes it"
                         % self.target)
        self.zip = zips[0]

    def start(self):
        self.unpack()
        super().start()
        harness.note("running orvanel.exe under %s from C:\\Orvanel" % wine_version())

    def stop(self):
        """The prefix's wine processes end before the display."""
        if self.prefix:
            try:
                subprocess.run(["wineserver", "-k"], env=self.environment({}), timeout=30,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                pass
        super().stop()

    # --- the prefix
    def environment(self, env):
        """The environment wine runs in: this prefix, its quiet channels and the DLL overrides,
        no search path but the prefix and the program's folder, and `env` on top."""
        changes = {"WINEPREFIX": self.prefix, "WINEDEBUG": "-all",
                   "WINEDLLOVERRIDES": DLL_OVERRIDES, "WINEPATH": None, "WINEDLLPATH": None}
        changes.update(env)
        return harness.environment(changes)

    def pristine_prefix(self):
        """A prefix as wineboot makes it, made once per wine version in the cache and kept; each
        run works on a copy. Built beside its place and renamed into it, so an interrupted
        wineboot never leaves a half prefix that looks finished."""
        cache = os.environ.get("ORVANEL_WINDOWS_CACHE") or DEFAULT_CACHE
        pristine = os.path.join(cache, "wineprefix-" + re.sub(r"[^a-zA-Z0-9.]", "-",
                                                              wine_version()))
        if os.path.isfile(os.path.join(pristine, ".ready")):
            return pristine
        harness.note("creating a wine prefix (once; kept in %s)" % cache)
        partial = pristine + ".partial"
        harness.run(["rm", "-rf", partial])
        os.makedirs(cache, exist_ok=True)
        log = self.path("wineboot.log")
        # No display: the first start opens no windows.
        env = harness.environment({"WINEPREFIX": partial, "DISPLAY": None,
                                   "WAYLAND_DISPLAY": None})
        with open(log, "wb") as out:
            for argv, seconds in ((["wine", "wineboot", "--init"], 240),
                                  (["wineserver", "-w"], 60)):
                try:
                    subprocess.run(argv, env=env, stdout=out, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, timeout=seconds)
                except subprocess.TimeoutExpired:
                    pass
        if not os.path.isfile(os.path.join(partial, "system.reg")):
            harness.fail("wine could not create a prefix: %s" % harness.tail(log))
        open(os.path.join(partial, ".ready"), "w").close()
        harness.run(["rm", "-rf", pristine])
        os.rename(partial, pristine)
        return pristine

    def unpack(self):
        """A fresh prefix with the zip in C:\\Orvanel, holding no DLL of mingw-w64's, and every
        DLL the two binaries import at hand."""
        pristine = self.pristine_prefix()
        self.prefix = self.path("prefix")
        harness.run(["cp", "-a", pristine, self.prefix])
        self.folder = os.path.join(self.prefix, "drive_c", "Orvanel")
        try:
            with zipfile.ZipFile(self.zip) as z:
                z.extractall(self.folder)
        except (OSError, zipfile.BadZipFile) as e:
            harness.fail("cannot unpack %s: %s" % (self.zip, e))
        strays = self.mingw_strays()
        if strays:
            harness.fail("the prefix holds mingw-w64's DLLs: %s" % " ".join(strays))
        self.check_imports(os.path.join(self.folder, "orvanel.exe"),
                           os.path.join(self.folder, "FreeImage.dll"))

    def mingw_strays(self):
        found = []
        for folder, _, files in os.walk(self.prefix):
            found += [os.path.join(folder, f) for f in files
                      if any(fnmatch.fnmatch(f.lower(), p) for p in MINGW_DLLS)]
        return found

    def check_imports(self, *binaries):
        """Every DLL they import is beside them or in the prefix's system32, which is Windows'
        own as far as wine goes: no DLL of the build machine can be needed."""
        system32 = os.path.join(self.prefix, "drive_c", "windows", "system32")
        at_hand = {name.lower() for folder in (self.folder, system32)
                   for name in os.listdir(folder)}
        for binary in binaries:
            dump = harness.run(["objdump", "-p", binary])
            for dll in re.findall(r"DLL Name: (\S+)", dump):
                if dll.lower() not in at_hand:
                    harness.fail("%s needs %s, which neither the zip nor Windows has"
                                 % (os.path.basename(binary), dll))
        harness.note("every DLL the two binaries import is in the zip or Windows' own")

    # --- the program
    def wine_start(self, args, env=None):
        """Starts `wine ARGS` in the prefix as the program under test, with env added."""
        self.program.start(["wine"] + list(args), self.environment(env or {}))

    def program_start(self, env=None):
        self.wine_start(["C:\\Orvanel\\orvanel.exe"], env)

    def window_identity(self):
        return (self.x_title(), None)

    def window_checks(self):
        """Nothing: the icon and version Explorer shows are WindowsReleaseZip's."""


BACKEND = Wine
