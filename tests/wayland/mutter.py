#!/usr/bin/env python3
# GNOME's compositor as the end-to-end tests drive it (backends/mutter.sh): mutter's own D-Bus
# interfaces, kept open for the whole run by this one process, as mutter ends a session when
# the client that made it leaves the bus. A remote-desktop session types keys into the focused
# window; the screen-cast stream attached to it gives the monitor's pixels through PipeWire.
# Prints "ready" once the stream's first frame has come, then takes one command per line on
# standard input:
#
#   keys NAME...   presses and releases each key in turn (alt+NAME holds Alt around it);
#                  answers "typed"
#   shot FILE      writes a frame of the monitor begun after the command to FILE as a binary
#                  PPM; answers "shot"
#   latest FILE    writes the last frame that came, the monitor as it stands while nothing on
#                  it moves (mutter sends no frame then); answers "shot"
import os
import subprocess
import sys
import tempfile
import threading

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from keyboard import KEYS, known  # noqa: E402  (name: Linux key code, XKB symbol, ...)

SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"


def fail(message):
    sys.exit("mutter.py: " + message)


class Mutter:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, name, path, interface, method, args=None, reply="()"):
        try:
            result = self.bus.call_sync(name, path, interface, method, args,
                                        GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 20000,
                                        None)
        except GLib.Error as error:
            fail("%s.%s: %s" % (interface, method, error.message))
        return result.unpack()

    def start(self):
        """A remote-desktop session with a screen cast of the primary monitor; returns the
        PipeWire node of the stream once mutter has made it."""
        (self.desktop,) = self.call(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop",
                                    REMOTE_DESKTOP, "CreateSession", None, "(o)")
        (session_id,) = self.call(REMOTE_DESKTOP, self.desktop, "org.freedesktop.DBus.Properties",
                                  "Get", GLib.Variant("(ss)", (REMOTE_DESKTOP + ".Session",
                                                               "SessionId")), "(v)")
        (cast,) = self.call(SCREEN_CAST, "/org/gnome/Mutter/ScreenCast", SCREEN_CAST,
                            "CreateSession",
                            GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                                      GLib.Variant("s", session_id)},)), "(o)")
        (stream,) = self.call(SCREEN_CAST, cast, SCREEN_CAST + ".Session", "RecordMonitor",
                              GLib.Variant("(sa{sv})", ("", {"cursor-mode":
                                                             GLib.Variant("u", 0)})), "(o)")
        node = []
        loop = GLib.MainLoop()

        def added(_bus, _sender, _path, _interface, _signal, args):
            node.append(args.unpack()[0])
            loop.quit()

        self.bus.signal_subscribe(SCREEN_CAST, SCREEN_CAST + ".Stream", "PipeWireStreamAdded",
                                  stream, None, Gio.DBusSignalFlags.NONE, added)
        self.call(REMOTE_DESKTOP, self.desktop, REMOTE_DESKTOP + ".Session", "Start")
        GLib.timeout_add_seconds(30, loop.quit)
        loop.run()
        if not node:
            fail("mutter announced no PipeWire stream within 30 s")
        (params,) = self.call(SCREEN_CAST, stream, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", (SCREEN_CAST + ".Stream", "Parameters")),
                              "(v)")
        self.size = params["size"]
        return node[0]

    def key(self, code, pressed):
        self.call(REMOTE_DESKTOP, self.desktop, REMOTE_DESKTOP + ".Session",
                  "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))

    def type_keys(self, names):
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
    """One gst-launch-1.0 reading the stream for the whole run, its frames read as they come by a
    thread of this process, so that the stream never waits on us and a picture needs no new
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
            self.count, self.latest, self.ended = 0, None, None
            self.errors = tempfile.TemporaryFile()
            self.process = subprocess.Popen(
                ["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % self.node, "!",
                 "video/x-raw,format={BGRx,BGRA}", "!", "fdsink"],
                stdout=subprocess.PIPE, stderr=self.errors, bufsize=0)
            threading.Thread(target=self.read, args=(self.process,), daemon=True).start()

    def stop(self):
        """Ends the consumer; its thread, no longer the current one, publishes nothing more."""
        with self.changed:
            process, self.process = self.process, None
            self.errors.close()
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
                        self.latest = bytes(frame)
                        self.count += 1
                        self.changed.notify_all()
                got = 0
        with self.changed:
            if process is self.process:
                self.ended = "gst-launch-1.0 ended (status %s)" % process.wait()
                self.changed.notify_all()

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
            if self.frame_after(0, 15) is not None:
                return
            print("mutter.py: no first frame within 15 s; connecting again", file=sys.stderr,
                  flush=True)
            self.restart()
        fail("the screen cast gave no first frame within 15 s, three times")

    def shot(self, path):
        """Writes a frame begun after the call as a binary PPM. The second frame to arrive is
        kept: the first may have been on its way when the picture was asked for. When none
        comes within 15 s the consumer is started again, once: a stalled consumer says nothing
        of what orvanel drew."""
        for attempt in range(2):
            with self.changed:
                count = self.count
            raw = self.frame_after(count + 1, 15)
            if raw is not None:
                write_ppm(path, raw, self.width, self.height)
                return
            if attempt == 0:
                print("mutter.py: no frame within 15 s; connecting again", file=sys.stderr,
                      flush=True)
                self.restart()
        fail("the screen cast gave no frame within 15 s, twice")

    def latest_frame(self, path):
        """Writes the last frame that came as a binary PPM (the first to come, after a restart)."""
        with self.changed:
            raw = self.latest
        if raw is None:
            raw = self.frame_after(0, 15)
        if raw is None:
            fail("the screen cast gave no frame within 15 s")
        write_ppm(path, raw, self.width, self.height)


def write_ppm(path, bgrx, width, height):
    """A frame of 4-byte pixels, blue first, as a binary PPM (red first, 3 bytes a pixel)."""
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(rgb)


def main():
    if len(sys.argv) != 1:
        fail("usage: mutter.py, then commands on standard input")
    mutter = Mutter()
    consumer = Consumer(mutter.start(), mutter.size)
    consumer.first_frame()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words and words[0] == "keys":
            mutter.type_keys(words[1:])
            print("typed", flush=True)
        elif len(words) == 2 and words[0] == "shot":
            consumer.shot(words[1])
            print("shot", flush=True)
        elif len(words) == 2 and words[0] == "latest":
            consumer.latest_frame(words[1])
            print("shot", flush=True)
        else:
            fail("unknown command: " + line.strip())
    consumer.stop()


main()
