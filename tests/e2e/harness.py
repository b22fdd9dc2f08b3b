# What every end-to-end run shares, whatever it drives: failing and noting in one line each,
# polling with a time bound, the tools a session needs, and the program under test as a process
# whose output is kept in the run's work folder. The session backends (backends/) and the
# scenarios (scenarios/) are built on it; the picture waits are pictures.py's.
import os
import shutil
import signal
import subprocess
import time

# Exit status that ctest reports as a skipped test (SKIP_RETURN_CODE).
NOT_APPLICABLE = 77


class Failure(AssertionError):
    """A scenario's check that did not hold, or a session that could not do its part: one line."""


class NotApplicable(Exception):
    """This run cannot take place here, and why, in one line: reported as skipped, never as a
    pass."""


def name():
    """What prefixes every line: the test's name as ctest registers it."""
    return os.environ.get("E2E_NAME", "e2e")


def note(text):
    print("%s: %s" % (name(), text), flush=True)


def fail(text):
    raise Failure(text)


def not_applicable(reason):
    raise NotApplicable(reason)


def need_tools(*tools):
    """Fails naming the first tool missing. The test command installs every tool the tests use
    (scripts/setup.sh): a missing one is a broken machine, not a skipped test."""
    for tool in tools:
        if shutil.which(tool) is None:
            fail("%s is not installed (scripts/setup.sh installs it)" % tool)


def poll(seconds, what, condition, interval=0.1):
    """Calls `condition` every `interval` seconds until it returns something true, and returns
    that; fails naming `what` once `seconds` have passed."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            fail("timed out after %g s waiting for %s" % (seconds, what))
        time.sleep(interval)


def ms_since(started):
    """Milliseconds since a time.monotonic() reading."""
    return int((time.monotonic() - started) * 1000)


def run(argv, check=True, **options):
    """A helper command's standard output, as text; fails with its standard error when it ends
    non-zero and `check` holds."""
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, **options)
    if check and done.returncode != 0:
        fail("%s ended with status %d: %s" % (argv[0], done.returncode,
                                              done.stderr.decode(errors="replace")[:300]))
    return done.stdout.decode(errors="replace")


def succeeds(argv, **options):
    """Whether a helper command ends with status 0; its output is dropped."""
    return subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL, **options).returncode == 0


def tail(path, size=300):
    """The last `size` characters of a log, for a message."""
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(0, f.tell() - size))
            return f.read().decode(errors="replace")
    except OSError:
        return "(no %s)" % os.path.basename(path)


class Process:
    """A helper the session started (a display server, a compositor): its output in LOG, ended
    by stop(), killed by kill(). `alive` tells whether it still runs."""

    def __init__(self, argv, log, env=None, **options):
        self.log = log
        with open(log, "wb") as out:
            self.popen = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT,
                                          stdin=subprocess.DEVNULL, env=env, **options)
        self.pid = self.popen.pid

    def alive(self):
        return self.popen.poll() is None

    def stop(self, seconds=10):
        if self.alive():
            self.popen.terminate()
            try:
                self.popen.wait(seconds)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()

    def kill(self):
        """SIGKILL, as when a session ends under its programs; returns once it is gone."""
        if self.alive():
            self.popen.send_signal(signal.SIGKILL)
        self.popen.wait()


class Program:
    """The program under test, started in the background: standard output in app.out and
    standard error in app.err in the work folder, emptied at every start."""

    def __init__(self, work):
        self.out = os.path.join(work, "app.out")
        self.err = os.path.join(work, "app.err")
        self.popen = None
        self.started = None
        self.status = None

    def start(self, argv, env):
        with open(self.out, "wb") as out, open(self.err, "wb") as err:
            self.popen = subprocess.Popen(argv, stdout=out, stderr=err,
                                          stdin=subprocess.DEVNULL, env=env)
        self.started = time.monotonic()
        self.status = None

    @property
    def pid(self):
        return self.popen.pid if self.popen else None

    def running(self):
        return self.popen is not None and self.popen.poll() is None

    def wait_exit(self, seconds):
        """Waits for the program to end; its exit status (128 + N for signal N, as a shell
        gives it)."""
        poll(seconds, "orvanel to exit", lambda: not self.running())
        code = self.popen.returncode
        self.status = 128 - code if code < 0 else code
        return self.status

    def stdout(self):
        with open(self.out, "rb") as f:
            return f.read().decode(errors="replace")

    def stderr(self):
        with open(self.err, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.running():
            self.popen.terminate()
            try:
                self.popen.wait(10)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()


def runtime_folder(work):
    """What a desktop session provides and a root shell or CI may not: a private runtime folder
    (in `work`) where none is set. GLFW may try Wayland first, and libwayland writes a line of
    its own on stderr without one; the scenarios insist on what orvanel alone writes there."""
    if not os.environ.get("XDG_RUNTIME_DIR"):
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime


def environment(changes):
    """This process's environment with `changes` (NAME: VALUE, or NAME: None to remove it)."""
    env = dict(os.environ)
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def pairs(words):
    """NAME=VALUE words as a dictionary."""
    result = {}
    for word in words:
        key, _, value = word.partition("=")
        result[key] = value
    return result
