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
directory_bytes=$(python3 "$here/bench/big_zip.py" "$archive" "$count" "$fields")
goal=$(( 4 * directory_bytes + 64 * 1024 * 1024 ))
printf 'archive: %d entries, %d bytes; directory %d bytes; goal %.1f MiB\n' "$count" "$(stat -c %s "$archive")" \
    "$directory_bytes" "$(echo "$goal / 1048576" | bc -l)"
for command in list info; do
    /usr/bin/time -f '%M %e' -o "$work/time" "$cli" "$command" "$archive" -p "" >/dev/null
    read -r kib seconds < "$work/time"
    verdict=met; [ $(( kib * 1024 )) -le "$goal" ] || verdict=missed
    printf '%-5s peak %.1f MiB in %s s: %s\n' "$command" "$(echo "$kib / 1024" | bc -l)" "$seconds" "$verdict"
done
