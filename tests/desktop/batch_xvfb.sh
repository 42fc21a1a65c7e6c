#!/usr/bin/env bash
# The file manager's commands of the installed kind: the real program under a virtual X display extracts
# archives made by sorvel-cli beside themselves (--extract-here) and into a folder (--extract-to).
# Usage: batch_xvfb.sh SORVEL SORVEL_CLI. Exit 77 (skipped) without xvfb-run.
set -euo pipefail
sorvel=$1
cli=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p src/project/sub
printf 'alpha' > src/project/a.txt
printf 'beta' > src/project/sub/b.txt
printf 'loose' > src/c.txt
(cd src && "$cli" create -q ../single.zip --no-password project && "$cli" create -q ../mixed.kvx --no-password project c.txt)

run() { xvfb-run -a -s "-screen 0 1024x768x24" timeout 60 "$sorvel" "$@"; }
# The ZIP holds one top folder: no extra folder; the .kvx holds two items at the top: a folder named after it.
run --extract-here single.zip mixed.kvx
expected="./mixed/c.txt ./mixed/project/a.txt ./mixed/project/sub/b.txt ./project/a.txt ./project/sub/b.txt"
got=$(find . -path ./src -prune -o -type f ! -name '*.zip' ! -name '*.kvx' -print | sort | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$expected" ] || { echo "extract-here gave: $got"; exit 1; }
cmp project/sub/b.txt src/project/sub/b.txt
cmp mixed/c.txt src/c.txt

mkdir out
run --extract-to out mixed.kvx
cmp out/mixed/project/a.txt src/project/a.txt
echo "batch commands under Xvfb: ok"
