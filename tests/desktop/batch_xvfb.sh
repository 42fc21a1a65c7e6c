#!/usr/bin/env bash
# The file manager's commands of the installed kind: the real program under a virtual X display extracts
# archives made by sorvel-cli beside themselves (--extract-here) and into a folder (--extract-to), and packs
# a file into a new archive (--compress) with its dialog filled in by real key presses.
# Usage: batch_xvfb.sh SORVEL SORVEL_CLI. Exit 77 (skipped) without xvfb-run.
set -euo pipefail
sorvel=$1
cli=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The program keeps its settings and desktop entry under the home: a throwaway one.
export HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME=
mkdir -p "$HOME"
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
# --compress: the dialog gets the password by keys (the name field has the focus; Tab, Tab to the password).
command -v xdotool >/dev/null || { echo "xdotool is missing: --compress not tried"; exit 1; }
cat > compress.sh <<'KEYS'
#!/usr/bin/env bash
"$1" --compress "$2" &
pid=$!
w=$(timeout 30 xdotool search --sync --name '^Compress$' | head -1)
xdotool windowfocus --sync "$w" 2>/dev/null || true
xdotool mousemove --window "$w" 20 20
sleep 0.5
xdotool key --clearmodifiers Tab Tab
xdotool type --delay 20 secret
xdotool key Tab
xdotool type --delay 20 secret
xdotool key Return
wait "$pid"
KEYS
chmod +x compress.sh
xvfb-run -a -s "-screen 0 1024x768x24" timeout 90 ./compress.sh "$sorvel" "$work/src/c.txt"
[ -f src/c.kvx ] || { echo "--compress made no archive"; exit 1; }
"$cli" extract -q src/c.kvx -p secret -o packed
cmp packed/c.txt src/c.txt
echo "batch commands under Xvfb: ok"
