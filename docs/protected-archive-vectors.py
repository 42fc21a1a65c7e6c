#!/usr/bin/env python3
"""Known answers of the protected mode, computed from the description in protected-archives.md alone with
Python's cryptography package (Argon2id, HKDF, HMAC, ChaCha20-Poly1305) and an HChaCha20 written out here.
Writes protected-archive-vectors.txt beside this file; the C++ tests check the program against that file."""
import hashlib
import hmac
import os
import struct

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.hazmat.primitives.kdf.argon2 import Argon2id
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

MASK = 0xFFFFFFFF


def rotl(v, n):
    return ((v << n) & MASK) | (v >> (32 - n))


def hchacha20(key, nonce16):
    s = [0x61707865, 0x3320646E, 0x79622D32, 0x6B206574] + list(struct.unpack("<8I", key)) + list(
        struct.unpack("<4I", nonce16))

    def qr(a, b, c, d):
        s[a] = (s[a] + s[b]) & MASK; s[d] = rotl(s[d] ^ s[a], 16)
        s[c] = (s[c] + s[d]) & MASK; s[b] = rotl(s[b] ^ s[c], 12)
        s[a] = (s[a] + s[b]) & MASK; s[d] = rotl(s[d] ^ s[a], 8)
        s[c] = (s[c] + s[d]) & MASK; s[b] = rotl(s[b] ^ s[c], 7)

    for _ in range(10):
        qr(0, 4, 8, 12); qr(1, 5, 9, 13); qr(2, 6, 10, 14); qr(3, 7, 11, 15)
        qr(0, 5, 10, 15); qr(1, 6, 11, 12); qr(2, 7, 8, 13); qr(3, 4, 9, 14)
    return struct.pack("<8I", *(s[0:4] + s[12:16]))


def xseal(key, nonce24, aad, plain):
    return ChaCha20Poly1305(hchacha20(key, nonce24[:16])).encrypt(b"\0" * 4 + nonce24[16:], plain, aad)


def hkdf(ikm, salt, info, n):
    return HKDF(algorithm=hashes.SHA256(), length=n, salt=salt, info=info).derive(ikm)


# The draft's HChaCha20 example, so that a slip here cannot pass unnoticed.
assert hchacha20(bytes(range(32)), bytes.fromhex("000000090000004a0000000031415927")).hex() == (
    "82413b4227b27bfed30e42508a877d73a0f9e4d58a74a853c12ec41326d3ecdc")

v = {}
password = b"correct horse battery staple"
salt = bytes(range(16))
passes, memory = 2, 64
v["password"] = password.hex()
v["salt"] = salt.hex()
v["passes"] = str(passes)
v["memory_kib"] = str(memory)
password_key = Argon2id(salt=salt, length=32, iterations=passes, lanes=1, memory_cost=memory).derive(password)
v["password_key"] = password_key.hex()

master = bytes(range(0x20, 0x40))
wrap_nonce = bytes(range(0x40, 0x58))
head = bytes([1, 1]) + struct.pack("<II", passes, memory) + bytes([1]) + salt
wrapped = xseal(password_key, wrap_nonce, head + wrap_nonce, master)  # record bytes 0..50
record_without_code = head + wrap_nonce + wrapped
assert len(record_without_code) == 99
v["master_key"] = master.hex()
v["wrap_nonce"] = wrap_nonce.hex()
v["wrapped_key"] = wrapped.hex()

directory_key = hkdf(master, None, b"SORVEL kvx directory key", 32)
names_key = hkdf(master, None, b"SORVEL kvx names key", 32)
v["directory_key"] = directory_key.hex()
v["names_key"] = names_key.hex()

item_id = bytes(range(0xA0, 0xB0))
okm = hkdf(master, item_id, b"SORVEL kvx item key", 36)
v["item_id"] = item_id.hex()
v["item_key"] = okm[:32].hex()
v["crc_mask"] = "%08x" % struct.unpack("<I", okm[32:])[0]

# One block: the last (and only) block of a stored item of 11 bytes, block size 0x100000, ZIP, mode 0.
plain = b"hello world"
index, final, plain_size, block_size, algorithm, mode = 0, 1, len(plain), 0x100000, 0, 0
nonce = item_id + struct.pack("<Q", index)
aad = bytes([final]) + struct.pack("<QIBB", plain_size, block_size, algorithm, mode)
v["block_plain"] = plain.hex()
v["block_binding"] = "%d %d %d %d %d %d" % (index, final, plain_size, block_size, algorithm, mode)
v["block_sealed"] = xseal(okm[:32], nonce, aad, plain).hex()

# An item's names: u16 length + name, u16 length + comment, sealed under the names key, bound to the id.
names_nonce = bytes(range(0x60, 0x78))
names_plain = struct.pack("<H", 12) + b"docs/a b.txt" + struct.pack("<H", 0)
v["names_nonce"] = names_nonce.hex()
v["names_plain"] = names_plain.hex()
v["names_sealed"] = (names_nonce + xseal(names_key, names_nonce, item_id, names_plain)).hex()

# The directory code of a directory of one entry (the fields as listed in the description).
entry = dict(made=0x4114, needed=0x4114, flags=1, method=255, time=0x6000, date=0x5A21, crc=0, csize=89,
             usize=11, disk=0, internal=0, external=0x20, offset=0, name=b"docs/a_b.txt", comment=b"")
comment = b"SORVEL;1.2;ZIP;XChaCha20-Poly1305"
m = struct.pack("<Q", 1)
m += struct.pack("<HHHHHHIQQIHIQ", entry["made"], entry["needed"], entry["flags"], entry["method"], entry["time"],
                 entry["date"], entry["crc"], entry["csize"], entry["usize"], entry["disk"], entry["internal"],
                 entry["external"], entry["offset"])
m += item_id + struct.pack("<I", len(entry["name"])) + entry["name"] + struct.pack("<I", len(entry["comment"]))
m += entry["comment"] + struct.pack("<I", len(comment)) + comment + record_without_code
v["directory_entry"] = " ".join("%s=%s" % (k, (val.decode() if isinstance(val, bytes) else val))
                                for k, val in entry.items())
v["archive_comment"] = comment.decode()
v["directory_code"] = hmac.new(directory_key, m, hashlib.sha256).hexdigest()

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "protected-archive-vectors.txt"), "w") as out:
    out.write("# Known answers of the protected mode (docs/protected-archives.md), made by "
              "protected-archive-vectors.py.\n# name = value; bytes in hexadecimal.\n")
    for k, val in v.items():
        out.write("%s = %s\n" % (k, val))
