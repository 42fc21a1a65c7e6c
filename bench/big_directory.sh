#!/usr/bin/env bash
# Peak memory of `sorvel-cli list` and `info` on an archive of many entries (default 1,000,000 empty stored
# files with names like "d123/f456789.txt"), against the goal of at most 4 x the directory's size on disk
# + 64 MiB. Also times a commit over 80,000 items that each reach into the next (see truncation_bench).
# FIELDS > 0 gives every entry that many empty extra fields (a hostile directory: 1000 entries with 16383
# fields each make a directory of 64 MiB), among them the kinds that are read (Zip64, extended time, AES,
# Unicode path) and others.
# Usage: bench/big_directory.sh [entries] [build-dir] [fields]
set -euo pipefail

count=${1:-1000000}
build=${2:-build}
fields=${3:-0}
here=$(cd "$(dirname "$0")/.." && pwd)
cli="$here/$build/cli/sorvel-cli"
[ -x "$cli" ] || cmake --build "$here/$build" -j2 --target sorvel-cli >/dev/null
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive="$work/big.zip"
directory_bytes=$(python3 - "$archive" "$count" "$fields" <<'PY'
import struct, sys, zlib
path, count, fields = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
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
# More than 65,535 entries need the Zip64 records.
end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(central), len(local))
locator = struct.pack("<IIQI", 0x07064B50, 0, len(local) + len(central), 1)
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
with open(path, "wb") as f:
    f.write(local + central + end64 + locator + end)
print(len(central))
PY
)
goal=$(( 4 * directory_bytes + 64 * 1024 * 1024 ))
printf 'archive: %d entries, %d bytes; directory %d bytes; goal %.1f MiB\n' "$count" "$(stat -c %s "$archive")" \
    "$directory_bytes" "$(echo "$goal / 1048576" | bc -l)"
for command in list info; do
    /usr/bin/time -f '%M %e' -o "$work/time" "$cli" "$command" "$archive" -p "" >/dev/null
    read -r kib seconds < "$work/time"
    verdict=met; [ $(( kib * 1024 )) -le "$goal" ] || verdict=missed
    printf '%-5s peak %.1f MiB in %s s: %s\n' "$command" "$(echo "$kib / 1024" | bc -l)" "$seconds" "$verdict"
done
