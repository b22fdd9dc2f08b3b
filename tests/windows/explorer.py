#!/usr/bin/env python3
"""What Windows Explorer shows of orvanel.exe: its icon and the version in its properties.

    explorer.py EXE ICON_DIR VERSION

Reads the executable's first icon group and its version resource with wrestool (icoutils).
Every picture of the icon must be, byte for byte, the desktop icon of the same size in ICON_DIR
(as make_icon lays it out: <N>x<N>/apps/orvanel.png), with 16, 32, 48 and 256 pixels among
them, the sizes Explorer shows. The version resource must give VERSION (major.minor.patch) as
the file's and the product's version, both as numbers and as text, and name the product.
Run by release.sh; prints what it found, exits 1 naming the first fault.
"""
import os
import struct
import subprocess
import sys


def fail(message):
    print(f"explorer.py: FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def resource(exe, kind):
    # Icons come out as an .ico file; the version has no such form, so it comes out raw.
    raw = [] if kind == 14 else ["--raw"]
    result = subprocess.run(["wrestool", "-x", *raw, f"--type={kind}", exe], capture_output=True)
    if result.returncode != 0 or not result.stdout:
        fail(f"{exe} has no resource of type {kind}: {result.stderr.decode().strip()}")
    return result.stdout


def check_icon(exe, icon_dir):
    ico = resource(exe, 14)  # the icon group, written out as an .ico file
    reserved, kind, count = struct.unpack_from("<HHH", ico)
    if reserved != 0 or kind != 1 or count == 0:
        fail(f"the icon resource is not an icon (header {reserved} {kind} {count})")
    sizes = []
    for i in range(count):
        width, height, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        size = width or 256
        if (height or 256) != size:
            fail(f"icon picture {i} is {size}x{height or 256}, not square")
        desktop = os.path.join(icon_dir, f"{size}x{size}", "apps", "orvanel.png")
        if not os.path.exists(desktop):
            fail(f"the icon has a {size}-pixel picture, the desktop icon has none ({desktop})")
        with open(desktop, "rb") as f:
            if ico[offset:offset + length] != f.read():
                fail(f"the icon's {size}-pixel picture differs from the desktop icon's {desktop}")
        sizes.append(size)
    missing = {16, 32, 48, 256} - set(sizes)
    if missing:
        fail(f"the icon has no picture of {sorted(missing)} pixels")
    print(f"icon: {sorted(sizes)} pixels, each the desktop icon's picture")


def blocks(data, start, end):
    """The VS_VERSIONINFO tree between start and end: (key, value bytes, is text, children)."""
    while start + 6 <= end:
        length, value_length, is_text = struct.unpack_from("<HHH", data, start)
        if length == 0:
            break
        key_end = start + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[start + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if is_text else value_length
        value = data[value_start:value_start + value_size]
        children_start = (value_start + value_size + 3) & ~3
        yield key, value, is_text, list(blocks(data, children_start, start + length))
        start = (start + length + 3) & ~3


def check_version(exe, version):
    data = resource(exe, 16)
    root = next(blocks(data, 0, len(data)), None)
    if root is None or root[0] != "VS_VERSION_INFO":
        fail("the version resource is not a VS_VERSION_INFO")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", root[1])
    if signature != 0xFEEF04BD:
        fail("the version resource has no fixed file information")
    major, minor, patch = (int(part) for part in version.split("."))
    want = ((major << 16) | minor, patch << 16)
    if (file_ms, file_ls) != want or (product_ms, product_ls) != want:
        fail(f"the numeric versions are {file_ms:#x}.{file_ls:#x} and {product_ms:#x}.{product_ls:#x}")
    strings = {}
    for key, _, _, tables in root[3]:
        if key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    expected = {"ProductName": "Orvanel", "ProductVersion": version, "FileVersion": version,
                "OriginalFilename": "orvanel.exe"}
    for name, value in expected.items():
        if strings.get(name) != value:
            fail(f"{name} is {strings.get(name)!r}, not {value!r}")
    if not strings.get("FileDescription"):
        fail("the version resource has no FileDescription")
    print("version: " + ", ".join(f"{name} {value!r}" for name, value in sorted(strings.items())))


def main():
    if len(sys.argv) != 4:
        print("usage: explorer.py EXE ICON_DIR VERSION", file=sys.stderr)
        sys.exit(2)
    exe, icon_dir, version = sys.argv[1:]
    check_icon(exe, icon_dir)
    check_version(exe, version)


if __name__ == "__main__":
    main()
