#!/usr/bin/env python3
# GNOME's compositor as the end-to-end tests drive it (backends/mutter.sh): mutter's own D-Bus
# interfaces, kept open for the whole run by this one process, as mutter ends a session when
# the client that made it leaves the bus. A remote-desktop session types keys into the focused
# window; the screen-cast stream attached to it gives the monitor's pixels through PipeWire.
# Prints "ready" once the stream runs, then takes one command per line on standard input:
#
#   keys NAME...   presses and releases each key in turn (alt+NAME holds Alt around it);
#                  answers "typed"
#   shot FILE      writes the monitor's next frame to FILE as a binary PPM; answers "shot"
import os
import select
import subprocess
import sys
import tempfile
import time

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


def capture(node, size, path):
    """One frame of the stream as RGB, written as a PPM. The second frame is kept: the first a
    new consumer receives may be one that mutter recorded before the consumer connected. A
    consumer that has received nothing after 30 s is ended and one more is tried: a PipeWire
    consumer can stall while it connects, and a stalled one says nothing of what orvanel drew."""
    width, height = size
    frame = width * height * 3
    raw = read_frames(node, 2 * frame, 30)
    if raw is None:
        print("mutter.py: no frame within 30 s; connecting again", file=sys.stderr, flush=True)
        raw = read_frames(node, 2 * frame, 30)
    if raw is None:
        fail("gst-launch-1.0 gave no frame within 30 s, twice")
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(raw[len(raw) - frame:])


def read_frames(node, size, seconds):
    """The first SIZE bytes of the stream as RGB, or None when SECONDS passed before they did.
    The bytes are read as they come and gst-launch is ended once they are in: how it leaves the
    stream afterwards does not hold up the picture."""
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen(
            ["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % node, "num-buffers=2", "!",
             "videoconvert", "!", "video/x-raw,format=RGB", "!", "fdsink"],
            stdout=subprocess.PIPE, stderr=errors)
        try:
            raw = read_until(process.stdout, size, time.monotonic() + seconds)
            if raw is not None and len(raw) < size:
                process.wait(10)  # it closed its output: it is ending, with a status to name
                errors.seek(0)
                fail("gst-launch-1.0 ended after %d of %d bytes (status %d): %s"
                     % (len(raw), size, process.returncode,
                        errors.read(300).decode(errors="replace")))
        finally:
            process.kill()
            process.wait()
        return raw


def read_until(stream, size, deadline):
    """Up to SIZE bytes of STREAM: all of them, the fewer there were at its end, or None when
    the deadline passed first."""
    chunks, got = [], 0
    while got < size:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            return None
        chunk = os.read(stream.fileno(), min(size - got, 1 << 20))
        if not chunk:
            break
        chunks.append(chunk)
        got += len(chunk)
    return b"".join(chunks)


def main():
    if len(sys.argv) != 1:
        fail("usage: mutter.py, then commands on standard input")
    mutter = Mutter()
    node = mutter.start()
    width, height = mutter.size
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words and words[0] == "keys":
            mutter.type_keys(words[1:])
            print("typed", flush=True)
        elif len(words) == 2 and words[0] == "shot":
            capture(node, (width, height), words[1])
            print("shot", flush=True)
        else:
            fail("unknown command: " + line.strip())


main()
