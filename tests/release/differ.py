#!/usr/bin/env python3
"""Names what differs between two builds of a release, file by file: the members of a .deb (ar)
and of the tar archives in it, the entries of a zip, or the files under two folders. For each
file that differs it says how: its content, mode, owner, date or place in the archive's order, or
that it is on one side only. Prints nothing and exits 0 when the two are byte for byte the same;
otherwise exits 1. Used by the reproducibility tests (tests/release/reproducible.sh and
tests/windows/release.sh).

    differ.py A B
"""
import hashlib, io, os, sys, tarfile, zipfile


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def ar_members(data):
    """(name, date, owner, mode, bytes) of each member of an ar archive, in order."""
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    members, at = [], 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name = header[0:16].decode().strip().rstrip("/")
        size = int(header[48:58])
        members.append((name, {"date": header[16:28].strip().decode(),
                               "owner": (header[28:34] + header[34:40]).decode().split(),
                               "mode": header[40:48].strip().decode()},
                        data[at + 60:at + 60 + size]))
        at += 60 + size + (size % 2)
    return members


def tar_members(data):
    members = []
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        for info in archive:
            content = archive.extractfile(info).read() if info.isfile() else b""
            members.append((info.name, {"mode": oct(info.mode), "date": info.mtime,
                                        "owner": f"{info.uid}/{info.gid} {info.uname}/{info.gname}",
                                        "type": info.type, "link": info.linkname}, content))
    return members


def zip_members(data):
    members = []
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        for info in archive.infolist():
            members.append((info.filename, {"date": info.date_time, "mode": oct(info.external_attr >> 16),
                                            "system": info.create_system, "extra": info.extra.hex(),
                                            "compression": info.compress_type},
                            archive.read(info)))
    return members


def members_of(name, data):
    """The members of an archive file, or None where it is not one this script opens."""
    try:
        if name.endswith(".deb") or data.startswith(b"!<arch>\n"):
            return ar_members(data)
        if name.endswith(".zip"):
            return zip_members(data)
        if ".tar" in name:
            return tar_members(data)
    except (ValueError, tarfile.TarError, zipfile.BadZipFile):
        return None
    return None


def compare(label, a, b, found):
    """Appends to found a line for each difference between the bytes a and b, named label."""
    if a == b:
        return
    members_a, members_b = members_of(label, a), members_of(label, b)
    if members_a is None or members_b is None:
        found.append(f"{label}: content differs ({len(a)} bytes, sha256 {digest(a)} / "
                     f"{len(b)} bytes, sha256 {digest(b)})")
        return
    before = len(found)
    names_a = [m[0] for m in members_a]
    names_b = [m[0] for m in members_b]
    table_a = {m[0]: m for m in members_a}
    table_b = {m[0]: m for m in members_b}
    for name in sorted(set(names_a) | set(names_b)):
        where = f"{label}/{name}"
        if name not in table_b:
            found.append(f"{where}: only in the first")
        elif name not in table_a:
            found.append(f"{where}: only in the second")
        else:
            _, meta_a, data_a = table_a[name]
            _, meta_b, data_b = table_b[name]
            for key in sorted(meta_a):
                if meta_a[key] != meta_b.get(key):
                    found.append(f"{where}: {key} {meta_a[key]} / {meta_b.get(key)}")
            compare(where, data_a, data_b, found)
    if set(names_a) == set(names_b) and names_a != names_b:
        found.append(f"{label}: the members come in another order")
    if len(found) == before:  # same members, yet other bytes: the archive's own headers
        found.append(f"{label}: the archive's own bytes differ (compression or headers), "
                     f"sha256 {digest(a)} / {digest(b)}")


def walk(top):
    return {os.path.relpath(os.path.join(folder, f), top)
            for folder, _, files in os.walk(top) for f in files}


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: differ.py A B")
    first, second = sys.argv[1:]
    found = []
    if os.path.isdir(first) and os.path.isdir(second):
        files_a, files_b = walk(first), walk(second)
        for name in sorted(files_a | files_b):
            if name not in files_b:
                found.append(f"{name}: only in {first}")
            elif name not in files_a:
                found.append(f"{name}: only in {second}")
            else:
                with open(os.path.join(first, name), "rb") as fa, open(os.path.join(second, name), "rb") as fb:
                    compare(name, fa.read(), fb.read(), found)
    else:
        with open(first, "rb") as fa, open(second, "rb") as fb:
            compare(os.path.basename(first), fa.read(), fb.read(), found)
    for line in found:
        print(line)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
