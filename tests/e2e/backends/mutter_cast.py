# GNOME's compositor as the mutter backend drives it, over its own D-Bus interfaces: a
# remote-desktop session types keys into the focused window, and the screen-cast stream attached
# to it gives the monitor's pixels through PipeWire, read by one gst-launch-1.0 (Consumer).
import subprocess
import tempfile
import threading
import time

from gi.repository import Gio, GLib

from tests.e2e import harness
from tests.e2e.keyboard import KEYS, known  # name: Linux key code, XKB symbol, ...

SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"

# How long mutter may take to answer a call, and to announce the stream, in seconds.
CALL_SECONDS, STREAM_SECONDS = 20, 30
# How long a frame may take to come before the consumer is started again.
FRAME_SECONDS = 15


def fail(message):
    harness.fail("mutter's screen cast: " + message)


class Mutter:
    """The remote-desktop session and its screen cast, over the session bus."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.desktop = None
        self.size = None

    def call(self, name, path, interface, method, args=None, reply="()"):
        try:
            result = self.bus.call_sync(name, path, interface, method, args,
                                        GLib.VariantType(reply), Gio.DBusCallFlags.NONE,
                                        CALL_SECONDS * 1000, None)
        except GLib.Error as error:
            fail("%s.%s: %s" % (interface, method, error.message))
        return result.unpack()

    def property(self, name, path, interface, key):
        (value,) = self.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", (interface, key)), "(v)")
        return value

    def start(self):
        """A remote-desktop session with a screen cast of the primary monitor; returns the
        PipeWire node of the stream once mutter has made it."""
        (self.desktop,) = self.call(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop",
                                    REMOTE_DESKTOP, "CreateSession", None, "(o)")
        session_id = self.property(REMOTE_DESKTOP, self.desktop, REMOTE_DESKTOP + ".Session",
                                   "SessionId")
        (cast,) = self.call(SCREEN_CAST, "/org/gnome/Mutter/ScreenCast", SCREEN_CAST,
                            "CreateSession",
                            GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                                      GLib.Variant("s", session_id)},)), "(o)")
        (stream,) = self.call(SCREEN_CAST, cast, SCREEN_CAST + ".Session", "RecordMonitor",
                              GLib.Variant("(sa{sv})", ("", {"cursor-mode":
                                                             GLib.Variant("u", 0)})), "(o)")
        node = self._start_and_wait_for_node(stream)
        self.size = self.property(SCREEN_CAST, stream, SCREEN_CAST + ".Stream",
                                  "Parameters")["size"]
        return node

    def _start_and_wait_for_node(self, stream):
        """Starts the session and returns the PipeWire node that mutter announces for the
        stream; the signal comes through a main loop run only for this."""
        node = []
        loop = GLib.MainLoop()

        def added(_bus, _sender, _path, _interface, _signal, args):
            node.append(args.unpack()[0])
            loop.quit()

        subscription = self.bus.signal_subscribe(
            SCREEN_CAST, SCREEN_CAST + ".Stream", "PipeWireStreamAdded", stream, None,
            Gio.DBusSignalFlags.NONE, added)
        self.call(REMOTE_DESKTOP, self.desktop, REMOTE_DESKTOP + ".Session", "Start")
        timeout = GLib.timeout_add_seconds(STREAM_SECONDS, loop.quit)
        loop.run()
        if node:  # the timeout has not run, and would end a later loop
            GLib.source_remove(timeout)
        self.bus.signal_unsubscribe(subscription)
        if not node:
            fail("mutter announced no PipeWire stream within %d s" % STREAM_SECONDS)
        return node[0]

    def key(self, code, pressed):
        self.call(REMOTE_DESKTOP, self.desktop, REMOTE_DESKTOP + ".Session",
                  "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))

    def type_keys(self, names):
        """Presses and releases each key in turn; alt+NAME holds Alt around it."""
        for name in names:
            held = []
            if name.startswith("alt+"):
                held, name = [KEYS["Alt_L"].linux], name[4:]
            if name not in KEYS:
                fail("no key named %s (known: %s)" % (name, known()))
            for code in held + [KEYS[name].linux]:
                self.key(code, True)
            for code in reversed(held + [KEYS[name].linux]):
                self.key(code, False)


class Consumer:
    """One gst-launch-1.0 reading the stream for the whole session, its frames read as they come
    by a thread of this process, so that the stream never waits on us and a picture needs no new
    connection: under load, a new PipeWire consumer sometimes receives nothing at all. Frames
    are counted: a new picture is taken from those that arrive after it was asked for, and the
    last one is kept for a screen that stands still."""

    def __init__(self, node, size):
        self.node = node
        self.width, self.height = size
        self.frame_size = self.width * self.height * 4  # BGRx or BGRA: 4 bytes a pixel
        self.changed = threading.Condition()
        self.process = None
        self.start()

    def start(self):
        with self.changed:
            self.count, self.latest, self.latest_at, self.ended = 0, None, time.monotonic(), None
            self.errors = tempfile.TemporaryFile()
            self.process = subprocess.Popen(
                ["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % self.node, "!",
                 "video/x-raw,format={BGRx,BGRA}", "!", "fdsink"],
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.errors, bufsize=0)
            threading.Thread(target=self.read, args=(self.process,), daemon=True).start()

    def stop(self):
        """Ends the consumer; its thread, no longer the current one, publishes nothing more."""
        with self.changed:
            process, self.process = self.process, None
            self.errors.close()
        if process is not None:
            process.kill()
            process.wait()

    def restart(self):
        self.stop()
        self.start()

    def read(self, process):
        """Runs in its own thread for the life of PROCESS: each whole frame becomes `latest`."""
        frame = bytearray(self.frame_size)
        view = memoryview(frame)
        got = 0
        while True:
            n = process.stdout.readinto(view[got:])
            if not n:
                break
            got += n
            if got == self.frame_size:
                with self.changed:
                    if process is self.process:
                        self.latest, self.latest_at = bytes(frame), time.monotonic()
                        self.count += 1
                        self.changed.notify_all()
                got = 0
        with self.changed:
            if process is self.process:
                self.ended = "gst-launch-1.0 ended (status %s)" % process.wait()
                self.changed.notify_all()

    def idle(self):
        """Seconds since the last frame came (or since the consumer started)."""
        with self.changed:
            return time.monotonic() - self.latest_at

    def frame_after(self, count, seconds):
        """The frame numbered COUNT + 1 or later once it has come, or None after SECONDS."""
        with self.changed:
            self.changed.wait_for(lambda: self.count > count or self.ended, seconds)
            if self.ended:
                self.errors.seek(0)
                fail("%s: %s" % (self.ended, self.errors.read(300).decode(errors="replace")))
            return self.latest if self.count > count else None

    def first_frame(self):
        """Waits for the stream's first frame, mutter's picture of the monitor as the consumer
        connects, starting the consumer again when none comes within 15 s (twice at most)."""
        for _ in range(3):
            if self.frame_after(0, FRAME_SECONDS) is not None:
                return
            harness.note("mutter's screen cast: no first frame within %d s; connecting again"
                         % FRAME_SECONDS)
            self.restart()
        fail("the screen cast gave no first frame within %d s, three times" % FRAME_SECONDS)

    def shot(self, path):
        """Writes a frame begun after the call as a binary PPM. The second frame to arrive is
        kept: the first may have been on its way when the picture was asked for. When none
        comes within 15 s the consumer is started again, once: a stalled consumer says nothing
        of what orvanel drew."""
        for attempt in range(2):
            with self.changed:
                count = self.count
            raw = self.frame_after(count + 1, FRAME_SECONDS)
            if raw is not None:
                write_ppm(path, raw, self.width, self.height)
                return
            if attempt == 0:
                harness.note("mutter's screen cast: no frame within %d s; connecting again"
                             % FRAME_SECONDS)
                self.restart()
        fail("the screen cast gave no frame within %d s, twice" % FRAME_SECONDS)

    def latest_frame(self, path):
        """Writes the last frame that came as a binary PPM (the first to come, after a restart):
        the monitor as it stands while nothing on it moves (mutter sends no frame then)."""
        with self.changed:
            raw = self.latest
        if raw is None:
            raw = self.frame_after(0, FRAME_SECONDS)
        if raw is None:
            fail("the screen cast gave no frame within %d s" % FRAME_SECONDS)
        write_ppm(path, raw, self.width, self.height)


def write_ppm(path, bgrx, width, height):
    """A frame of 4-byte pixels, blue first, as a binary PPM (red first, 3 bytes a pixel)."""
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(rgb)


class ScreenCast:
    """Keys and pictures of mutter's monitor for the session: ready once the stream's first
    frame has come. The test process keeps it for the whole session, as mutter ends a session
    when the client that made it leaves the bus."""

    def __init__(self):
        self.mutter = Mutter()
        self.consumer = Consumer(self.mutter.start(), self.mutter.size)
        try:
            self.consumer.first_frame()
        except BaseException:
            self.consumer.stop()
            raise

    def type(self, names):
        self.mutter.type_keys(names)

    def shot(self, path):
        """A frame of the monitor begun after the call, as a PPM at `path`."""
        self.consumer.shot(path)

    def latest(self, path):
        """The last frame that came, as a PPM at `path`."""
        self.consumer.latest_frame(path)

    def idle(self):
        """Seconds since the last frame came."""
        return self.consumer.idle()

    def anew(self, path):
        """The monitor as it stands, from a consumer connected anew, as a PPM at `path`."""
        self.consumer.restart()
        self.consumer.first_frame()
        self.consumer.latest_frame(path)

    def stop(self):
        self.consumer.stop()
