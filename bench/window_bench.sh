#!/usr/bin/env bash
# The desktop program with big archives, against sorvel-cli on the same archives in the same run: the real
# main window (Qt's offscreen platform) driven by bench/WindowBench.cpp.
#   - opening an archive of N entries (default 1,000,000 empty stored files, "d123/f456789.txt") until the
#     list shows it, against `sorvel-cli list` of it to /dev/null: time and peak memory
#   - a click on a column header with 100,000 rows (each of five clicks: Size twice, Modified, Name, Path)
#   - extracting every item as "Selected files" (Select All, Extract File(s)) from an archive of 10,221 small
#     files in 97 folders, against `sorvel-cli extract` of it
# Every row is the best of --runs rounds (other work on a shared machine only ever adds time); peak memory is
# the largest of the rounds.
# Usage: bench/window_bench.sh [--runs N] [--entries N] [--build DIR]
set -euo pipefail
export LC_ALL=C

runs=3
count=1000000
build=build
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift ;;
        --entries) count=$2; shift ;;
        --build) build=$2; shift ;;
        -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
        *) echo "window_bench.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
    shift
done
here=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in /*) ;; *) build="$here/$build" ;; esac
cli="$build/cli/sorvel-cli"
window="$build/bench/sorvel-window-bench"
cmake --build "$build" -j2 --target sorvel-cli sorvel-window-bench >/dev/null
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


# Seconds and peak KiB of one run of a command (stdout to /dev/null): "seconds kib".
timed() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    cat "$work/time"
}
best() { sort -g | head -1; }
most() { sort -g | tail -1; }

# ZIPs of empty stored files: they open in the window without a password question.
python3 "$here/bench/big_zip.py" "$work/big.zip" "$count" >/dev/null
python3 "$here/bench/big_zip.py" "$work/100k.zip" 100000 >/dev/null
python3 - "$work/src" <<'PY'
import os, random, sys
random.seed(7)
words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda".split()
for i in range(10221):
    d = os.path.join(sys.argv[1], "dir%03d" % (i % 97))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "file%d.txt" % i), "w") as f:
        f.write(" ".join(random.choice(words) for _ in range(random.randint(20, 400))))
PY
"$cli" create -q --no-password --format zip "$work/small.zip" -C "$work/src" . >/dev/null

: >"$work/open-gui"; : >"$work/open-cli"; : >"$work/open-gui-mem"; : >"$work/open-cli-mem"
: >"$work/extract-gui"; : >"$work/extract-cli"; : >"$work/clicks"
for _ in $(seq "$runs"); do
    # The window's own figure ends when the list has painted; the process's end (tearing down) is not waited for.
    /usr/bin/time -f '%M' -o "$work/time" "$window" open "$work/big.zip" >"$work/out" 2>/dev/null
    awk '{print $2}' "$work/out" >>"$work/open-gui"; cat "$work/time" >>"$work/open-gui-mem"
    read -r seconds kib < <(timed "$cli" list "$work/big.zip" -p "")
    echo "$seconds" >>"$work/open-cli"; echo "$kib" >>"$work/open-cli-mem"

    "$window" sort "$work/100k.zip" 2>/dev/null | awk '{print $2}' >>"$work/clicks"

    rm -rf "$work/out-gui" "$work/out-cli"; mkdir "$work/out-gui"
    "$window" extract "$work/small.zip" "$work/out-gui" 2>/dev/null | awk '{print $2}' >>"$work/extract-gui"
    read -r seconds kib < <(timed "$cli" extract -q "$work/small.zip" -o "$work/out-cli")
    echo "$seconds" >>"$work/extract-cli"
    diff -r "$work/out-gui" "$work/out-cli" >/dev/null || { echo "the window and the CLI extracted different trees" >&2; exit 1; }
done

open_gui=$(best <"$work/open-gui"); open_cli=$(best <"$work/open-cli")
mem_gui=$(most <"$work/open-gui-mem"); mem_cli=$(most <"$work/open-cli-mem")
click=$(most <"$work/clicks")
extract_gui=$(best <"$work/extract-gui"); extract_cli=$(best <"$work/extract-cli")
verdict() { awk -v m="$1" -v t="$2" 'BEGIN { print (m <= t ? "met" : "missed") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "best of $runs rounds; $count entries to open, 100,000 rows to sort, 10,221 files to extract"
echo
echo "| goal | window | sorvel-cli | measured | target |  |"
echo "|---|---:|---:|---:|---:|---:|"
r=$(ratio "$open_gui" "$open_cli")
echo "| open $count entries until the list shows / \`list\` to /dev/null | ${open_gui} s | ${open_cli} s | ${r}× | ≤ 1.50× | $(verdict "$r" 1.5) |"
r=$(ratio "$mem_gui" "$mem_cli")
printf '| the same, peak memory | %.0f MiB | %.0f MiB | %s× | ≤ 2.00× | %s |\n' "$(echo "$mem_gui / 1024" | bc -l)" \
    "$(echo "$mem_cli / 1024" | bc -l)" "$r" "$(verdict "$r" 2)"
echo "| slowest header click, 100,000 rows | ${click} s | - | ${click} s | ≤ 0.30 s | $(verdict "$click" 0.3) |"
r=$(ratio "$extract_gui" "$extract_cli")
echo "| extract every item selected / \`extract\` | ${extract_gui} s | ${extract_cli} s | ${r}× | ≤ 1.20× | $(verdict "$r" 1.2) |"
