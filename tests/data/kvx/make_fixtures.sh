#!/usr/bin/env bash
# Makes the known-good archives of tests/data/kvx with the sorvel-cli of a build: every compression method
# at two modes, and every cipher setting. They are made once and kept: later builds must read these very
# bytes back (tests/engine/KnownArchivesTest.cpp), so do not remake them unless the stored format is meant
# to change.
# Usage: tests/data/kvx/make_fixtures.sh SORVEL_CLI
set -euo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
password='known-good'
src=$here/content
for f in "$src"/notes.txt "$src"/data/noise.bin "$src"/data/empty.txt "$src/docs/Grüße.txt"; do
  [ -f "$f" ] || { echo "make_fixtures.sh: missing $f" >&2; exit 1; }
done
make() {  # NAME METHOD MODE CIPHER
  rm -f "$here/$1.kvx"
  "$cli" create "$here/$1.kvx" -p "$password" -m "$2" -l "$3" -e "$4" -t 1 -C "$src" '*.*' > /dev/null
}
for mode in 1 9; do
  make "zip-l$mode" zip "$mode" rijndael-256
  make "bzip-l$mode" bzip "$mode" twofish-256
  make "ppm-l$mode" ppm "$mode" blowfish
done
make "stored-l0" zip 0 rijndael-128
i=0
methods=(zip bzip ppm)
for cipher in rijndael-128 rijndael-256 des 3des blowfish twofish-128 twofish-256 square; do
  make "cipher-$cipher" "${methods[$((i % 3))]}" 6 "$cipher"
  i=$((i + 1))
done
ls -l "$here"/*.kvx
