#!/usr/bin/env bash
# Adds a tree of many empty files (default 100,000 in 100 directories) with the engine and with
# `zip -r -q`, and prints both times. Usage: bench/add_many.sh [file-count] [build-dir]
set -euo pipefail

count=${1:-100000}
build=${2:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
bench="$here/$build/bench/sorvel_add_many_bench"

if ! command -v zip >/dev/null; then echo "zip is not installed" >&2; exit 1; fi
cmake --build "$here/$build" -j2 --target sorvel_add_many_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
dirs=100
per=$(( (count + dirs - 1) / dirs ))
made=0
for ((d = 0; d < dirs && made < count; d++)); do
    mkdir -p "$tree/d$d"
    n=$(( count - made < per ? count - made : per ))
    (cd "$tree/d$d" && seq -f "f%g.txt" 1 "$n" | xargs touch)
    made=$(( made + n ))
done
echo "tree: $made empty files in $dirs directories"

start=$(date +%s.%N)
(cd "$tree" && zip -r -q "$work/tree.zip" .)
end=$(date +%s.%N)
printf 'zip -r -q:                 %8.0f ms  (%s bytes)\n' "$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) * 1000 }')" \
    "$(stat -c %s "$work/tree.zip")"

SORVEL_ADD_TREE="$tree" "$bench" --benchmark_format=console 2>/dev/null | grep '^BM_'
