# The Wayland backends' keyboard: a client of the compositor, kept open by the backend for the
# whole session, that types keys into the focused window through the virtual-keyboard protocol
# (or, on KDE's kwin, which offers none, through its fake-input protocol).
import os
import socket
import struct
import time

from tests.e2e import harness
from tests.e2e.keyboard import KEYS, known  # name: Linux key code, XKB symbol, ...

PRESSED, RELEASED = 1, 0
XKB_V1 = 1
# kwin's protocol: keyboard_key (request 10) takes Linux key codes directly, from version 4; kwin
# offers it to clients only with its permission checks off (KWIN_WAYLAND_NO_PERMISSION_CHECKS).
FAKE_INPUT, FAKE_INPUT_KEYS = "org_kde_kwin_fake_input", 4

# How long the compositor may take to answer: to the keyboard's set-up, and to a burst of keys
# (a held key included).
SETUP_SECONDS, TYPING_SECONDS = 10, 20


def fail(message):
    harness.fail("the virtual keyboard: " + message)


class Connection:
    """The few requests and events needed, over the compositor's socket."""

    def __init__(self):
        runtime = os.environ.get("XDG_RUNTIME_DIR", "")
        name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        path = name if name.startswith("/") else os.path.join(runtime, name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(SETUP_SECONDS)
        try:
            self.sock.connect(path)
        except OSError as error:
            self.sock.close()
            fail("cannot connect to the compositor at %s: %s" % (path, error.strerror or error))
        self.next_id = 2  # 1 is the display
        self.buffer = b""

    def close(self):
        self.sock.close()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, args=b"", fds=()):
        header = struct.pack("<II", obj, (8 + len(args)) << 16 | opcode)
        try:
            if fds:
                socket.send_fds(self.sock, [header + args], list(fds))
            else:
                self.sock.sendall(header + args)
        except OSError as error:
            fail("cannot write to the compositor: %s" % (error.strerror or error))

    def receive(self):
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            fail("the compositor did not answer within %g s" % self.sock.gettimeout())
        except OSError as error:
            fail("cannot read from the compositor: %s" % (error.strerror or error))
        if not data:
            fail("the compositor closed the connection")
        self.buffer += data

    def events(self):
        """Yields (object, opcode, arguments) until the connection closes."""
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                args, self.buffer = self.buffer[8:size], self.buffer[size:]
                if obj == 1 and word & 0xFFFF == 0:  # wl_display.error
                    fail("the compositor refused a request: " + string_at(args, 8)[0])
                yield obj, word & 0xFFFF, args
            self.receive()

    def roundtrip(self, on_event=lambda obj, opcode, args: None):
        """Sends wl_display.sync and hands every event before its answer to on_event."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        for obj, opcode, args in self.events():
            if obj == callback:
                return
            on_event(obj, opcode, args)


def pack_string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def string_at(args, at):
    """The string starting at byte `at` of a message's arguments, and the offset after it."""
    (length,) = struct.unpack_from("<I", args, at)
    text = args[at + 4:at + 4 + length - 1].decode()
    return text, at + 4 + length + (-length % 4)


def keymap(codes):
    """An XKB keymap holding just the keys to be typed, each at its usual code."""
    names = "".join("<K%d> = %d;\n" % (code, code + 8) for code, _ in codes)
    symbols = "".join("key <K%d> {[ %s ]};\n" % (code, sym) for code, sym in codes)
    return ('xkb_keymap {\nxkb_keycodes "orvanel" {\nminimum = 8;\nmaximum = 255;\n%s};\n'
            'xkb_types "orvanel" { include "complete" };\n'
            'xkb_compatibility "orvanel" { include "complete" };\n'
            'xkb_symbols "orvanel" {\n%s};\n};\n' % (names, symbols))


def bind_globals(conn):
    """Binds the seat and the virtual keyboard manager, or kwin's fake input; returns the
    interfaces bound and their object ids."""
    registry = conn.new_id()
    conn.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    found = {}

    def on_global(obj, opcode, args):
        if obj == registry and opcode == 0:
            (name,) = struct.unpack_from("<I", args)
            interface, at = string_at(args, 4)
            found.setdefault(interface, name)

    conn.roundtrip(on_global)
    wanted = [("wl_seat", 1), ("zwp_virtual_keyboard_manager_v1", 1)]
    if wanted[1][0] not in found and FAKE_INPUT in found:
        wanted = [(FAKE_INPUT, FAKE_INPUT_KEYS)]
    ids = []
    for interface, version in wanted:
        if interface not in found:
            fail("the compositor offers no " + interface)
        ids.append(conn.new_id())
        conn.send(registry, 0, struct.pack("<I", found[interface]) + pack_string(interface)
                  + struct.pack("<II", version, ids[-1]))  # wl_registry.bind
    return [interface for interface, _ in wanted], ids


def parse(token):
    """NAME taps a key; NAME:SECONDS holds it down that long. Returns (code, seconds or None)."""
    name, _, held = token.partition(":")
    if name not in KEYS:
        fail("no key named %s (known: %s)" % (name, known()))
    try:
        return KEYS[name].linux, float(held) if held else None
    except ValueError:
        fail("%s: the time to hold a key is in seconds" % token)


def virtual_keyboard(conn, seat, manager):
    """A keyboard of the seat with a keymap of the keys above; returns its key request."""
    keyboard = conn.new_id()
    conn.send(manager, 0, struct.pack("<II", seat, keyboard))  # create_virtual_keyboard
    text = keymap(sorted((k.linux, k.xkb) for k in KEYS.values())).encode() + b"\0"
    fd = os.memfd_create("keymap")
    try:
        os.write(fd, text)
        conn.send(keyboard, 0, struct.pack("<II", XKB_V1, len(text)), fds=[fd])  # keymap
    finally:
        os.close(fd)
    return lambda code, state: conn.send(keyboard, 1, struct.pack("<III", 0, code, state))


def fake_input(conn, fake):
    """kwin's fake input, which types with kwin's own keymap; returns its key request."""
    conn.send(fake, 0, pack_string("orvanel tests") + pack_string("typing keys"))  # authenticate
    return lambda code, state: conn.send(fake, 10, struct.pack("<II", code, state))


class Keyboard:
    """The keyboard of the compositor that WAYLAND_DISPLAY names, ready once made: the seat has
    it before the program starts.

    Why not wtype: it numbers the keys of its keymap 1, 2, 3 in the order it uses them, and GLFW
    reads a Wayland key by its Linux key code, not by the keymap's symbol: wtype's first key
    arrives as Escape, its second as 1. This speaks the wire protocol itself and sends the real
    key codes, with a keymap that gives them their usual symbols. It lives for the whole session
    because a headless compositor has no keyboard of its own: while none exists the seat offers
    none, and GLFW only takes the seat's keyboard when the seat announces one, too late for keys
    sent by a short-lived client."""

    def __init__(self):
        self.conn = Connection()
        try:
            interfaces, ids = bind_globals(self.conn)
            if interfaces == [FAKE_INPUT]:
                self.key = fake_input(self.conn, *ids)
            else:
                self.key = virtual_keyboard(self.conn, *ids)
            self.conn.roundtrip()
        except BaseException:
            self.conn.close()
            raise
        self.conn.sock.settimeout(TYPING_SECONDS)

    def type(self, *tokens):
        """Presses and releases each key in turn (NAME taps it, NAME:SECONDS holds it that long);
        returns once the compositor has them all. A held key repeats in the client, which times
        the repeats from the compositor's delay and rate."""
        for code, held in map(parse, tokens):
            self.key(code, PRESSED)
            if held is not None:
                self.conn.roundtrip()
                time.sleep(held)
            self.key(code, RELEASED)
        self.conn.roundtrip()

    def close(self):
        """The compositor then drops the keyboard."""
        self.conn.close()
