#!/usr/bin/env python3
# Writes a ZIP of COUNT empty stored files named like "d123/f456789.txt" (Zip64 records beyond 65,535 entries)
# and prints the size of its central directory. Used by the benchmarks of big archives. FIELDS > 0 gives every
# central record that many empty extra fields, of the kinds that are read and of others.
# Usage: bench/big_zip.py PATH COUNT [FIELDS]
import struct
import sys
import zlib

path, count = sys.argv[1], int(sys.argv[2])
fields = int(sys.argv[3]) if len(sys.argv) > 3 else 0
crc = zlib.crc32(b"")
local, central = bytearray(), bytearray()
ids = (0x0001, 0x5455, 0x9901, 0x7075, 0x7875, 0xCAFE)
extra = b"".join(struct.pack("<HH", ids[k % len(ids)], 0) for k in range(fields))
for i in range(count):
    name = ("d%d/f%d.txt" % (i // 1000, i)).encode()
    offset = len(local)
    local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, crc, 0, 0, len(name), 0) + name
    central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, crc, 0, 0, len(name), len(extra),
                           0, 0, 0, 0x20, offset) + name + extra
end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(central), len(local))
locator = struct.pack("<IIQI", 0x07064B50, 0, len(local) + len(central), 1)
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
with open(path, "wb") as f:
    f.write(local + central + end64 + locator + end)
print(len(central))
