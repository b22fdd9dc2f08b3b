#!/usr/bin/env python3
# GNOME's compositor as the Wayland end-to-end scripts drive it (gnome.sh): mutter's own D-Bus
# interfaces, kept open for the whole run by this one process, as mutter ends a session when
# the client that made it leaves the bus. A remote-desktop session types keys into the focused
# window; the screen-cast stream attached to it gives the monitor's pixels through PipeWire.
# Prints "ready" once the stream runs, then takes one command per line on standard input:
#
#   keys NAME...   presses and releases each key in turn (alt+NAME holds Alt around it);
#                  answers "typed"
#   shot FILE      writes the monitor's next frame to FILE as a binary PPM; answers "shot"
import subprocess
import sys

from gi.repository import Gio, GLib

SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"

# Name: Linux input key code.
KEYS = {"s": 31, "minus": 12, "F4": 62, "alt": 56}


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
                held, name = [KEYS["alt"]], name[4:]
            if name not in KEYS:
                fail("no key named %s (known: %s)" % (name, " ".join(KEYS)))
            for code in held + [KEYS[name]]:
                self.key(code, True)
            for code in reversed(held + [KEYS[name]]):
                self.key(code, False)


def capture(node, size, path):
    """One frame of the stream as RGB, written as a PPM. The second frame is kept: the first a
    new consumer receives may be one that mutter recorded before the consumer connected."""
    width, height = size
    frame = width * height * 3
    try:
        raw = subprocess.run(
            ["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % node, "num-buffers=2", "!",
             "videoconvert", "!", "video/x-raw,format=RGB", "!", "fdsink"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, check=True).stdout
    except subprocess.CalledProcessError as error:
        fail("gst-launch-1.0 failed: " + error.stderr.decode(errors="replace")[:300])
    except subprocess.TimeoutExpired:
        fail("gst-launch-1.0 gave no frame within 60 s")
    if len(raw) < frame:
        fail("gst-launch-1.0 gave %d bytes, less than one %dx%d frame" % (len(raw), width, height))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(raw[len(raw) - frame:])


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
