#!/usr/bin/env python3
"""Hostile archives whose directory entries share item data, in both flavours, and what sorvel-cli makes of
them: list, test, extract and delete must refuse each one when the directory is loaded (exit 3, a message
that names two of the items), write nothing and leave the archive byte for byte as it was.

usage: overlap_fixtures.py SORVEL_CLI [--keep DIR]    (--keep: generate the fixtures into DIR and stop)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

NATIVE_END = 0x06054141
ZIP_END = 0x06054B50
CENTRAL_SIZE = 46


def find_end(data, signature):
    at = data.rfind(struct.pack("<I", signature))
    if at < 0:
        raise SystemExit("no end record")
    return at


def read_directory(data, signature):
    """The end record's position and the raw central entries (bytes each)."""
    end = find_end(data, signature)
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    entries, p = [], offset
    for _ in range(count):
        n, e, c = struct.unpack_from("<HHH", data, p + 28)
        length = CENTRAL_SIZE + n + e + c
        entries.append(bytearray(data[p:p + length]))
        p += length
    return end, offset, entries


def write_directory(data, signature, entries):
    """data with its central directory replaced by entries (the comment behind the end record is kept)."""
    end, offset, _ = read_directory(data, signature)
    record = bytearray(data[end:])
    directory = b"".join(bytes(e) for e in entries)
    struct.pack_into("<HHII", record, 8, len(entries), len(entries), len(directory), offset)
    return data[:offset] + directory + bytes(record)


def local_offset(entry):
    return struct.unpack_from("<I", entry, 42)[0]


def point_at(entry, offset):
    struct.pack_into("<I", entry, 42, offset)


def rename(entry, name):
    n, e, c = struct.unpack_from("<HHH", entry, 28)
    rest = bytes(entry[CENTRAL_SIZE + n:])
    out = bytearray(entry[:CENTRAL_SIZE]) + name + rest
    struct.pack_into("<H", out, 28, len(name))
    return out


def sample(n, seed):
    return bytes((i * 7 + seed * 13 + (i >> 5)) % 251 for i in range(n))


def make_fixtures(cli, work):
    """The fixtures as {file name: bytes}."""
    src = os.path.join(work, "src")
    os.makedirs(src)
    for i, name in enumerate(["a.txt", "b.txt", "c.txt"]):
        with open(os.path.join(src, name), "wb") as f:
            f.write(sample(20000 + i * 3000, i))
    native = os.path.join(work, "native.kvx")
    subprocess.run([cli, "create", native, "-q", "--no-password", "-C", src, "a.txt", "b.txt", "c.txt"], check=True,
                   stdout=subprocess.DEVNULL)
    with open(native, "rb") as f:
        native_bytes = f.read()
    plain_zip = os.path.join(work, "plain.zip")
    with zipfile.ZipFile(plain_zip, "w", zipfile.ZIP_DEFLATED) as z:
        for name in ["a.txt", "b.txt", "c.txt"]:
            z.write(os.path.join(src, name), name)
    with open(plain_zip, "rb") as f:
        zip_bytes = f.read()

    fixtures = {}
    for flavour, data, signature, suffix in [("native", native_bytes, NATIVE_END, ".kvx"),
                                            ("zip", zip_bytes, ZIP_END, ".zip")]:
        _, _, entries = read_directory(data, signature)
        named = [e for e in entries if struct.unpack_from("<H", e, 28)[0] > 0]
        first, last = named[0], named[-1]
        # The last item's entry points at the first item's bytes.
        same = [bytearray(e) for e in entries]
        point_at(same[entries.index(last)], local_offset(first))
        fixtures[flavour + "-same-offset" + suffix] = write_directory(data, signature, same)
        # An entry that starts inside the data of the one before it.
        inside = [bytearray(e) for e in entries]
        point_at(inside[entries.index(last)], local_offset(first) + 40)
        fixtures[flavour + "-inside" + suffix] = write_directory(data, signature, inside)
        # Many entries over one item's bytes (a small file that lists a vast amount of data).
        many = [bytearray(e) for e in entries]
        for i in range(2000):
            many.append(rename(first, ("copy%04d.txt" % i).encode()))
        fixtures[flavour + "-many" + suffix] = write_directory(data, signature, many)
        # The directory's ranges are apart, but the first item's local header claims an extra field that
        # reaches into the next item: its data, read behind that field, would be the next item's bytes.
        longer = bytearray(data)
        at = local_offset(first)
        n, e = struct.unpack_from("<HH", longer, at + 26)
        struct.pack_into("<H", longer, at + 28, e + 40)
        fixtures[flavour + "-local-extra" + suffix] = bytes(longer)
    return fixtures


def check(cli, work, fixtures):
    failures = []
    for name, data in sorted(fixtures.items()):
        case = os.path.join(work, "case-" + name)
        os.makedirs(case)
        archive = os.path.join(case, name)
        with open(archive, "wb") as f:
            f.write(data)
        out = os.path.join(case, "out")
        for command in (["list"], ["test"], ["extract", "-o", out], ["delete", "b.txt"]):
            r = subprocess.run([cli, command[0], archive, "-p", ""] + command[1:], capture_output=True, text=True,
                               errors="replace", timeout=60)
            what = "%s %s" % (command[0], name)
            if r.returncode != 3:
                failures.append("%s: exit %d, expected 3 (%s)" % (what, r.returncode, r.stderr.strip()[:200]))
            elif "share their data" not in r.stderr or r.stderr.count('"') < 4:
                failures.append("%s: unclear message: %s" % (what, r.stderr.strip()[:200]))
            with open(archive, "rb") as f:
                if f.read() != data:
                    failures.append("%s: the archive changed" % what)
            if os.path.exists(out) and os.listdir(out):
                failures.append("%s: files were extracted" % what)
            leftovers = [f for f in os.listdir(case) if f not in (name, "out")]
            if leftovers:
                failures.append("%s: left %s" % (what, leftovers))
    return failures


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    cli = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="sorvel-overlap-")
    try:
        fixtures = make_fixtures(cli, work)
        if len(sys.argv) == 4 and sys.argv[2] == "--keep":
            os.makedirs(sys.argv[3], exist_ok=True)
            for name, data in fixtures.items():
                with open(os.path.join(sys.argv[3], name), "wb") as f:
                    f.write(data)
            return 0
        failures = check(cli, work, fixtures)
        for f in failures:
            print("FAIL " + f)
        checks = len(fixtures) * 4
        print("%d passed, %d failed" % (checks - len({f.split(':')[0] for f in failures}),
                                        len({f.split(':')[0] for f in failures})))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
