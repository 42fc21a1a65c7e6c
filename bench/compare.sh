#!/usr/bin/env bash
# compare.sh -- SORVEL against the tools users would pick instead, side by side in one run on the shared
# benchmark corpus: compress and extract time and MB/s, compressed size and peak memory, then the goals.
#
# Usage: bench/compare.sh [--full] [--runs N] [--threads N] [--build DIR] [--work DIR]
#                         [--many N] [--skip-append] [--skip-many] [--markdown]
#   --full         the ~200 MiB corpus instead of the ~20 MiB one
#   --runs N       rounds (default 5); every tool runs once per round, in turn, and the best (shortest) time
#                  of the rounds is shown: on a shared machine the best round is the one least disturbed
#   --threads N    threads for SORVEL and the parallel peers (default 2)
#   --build DIR    the build directory holding cli/sorvel-cli (default build; built when missing)
#   --work DIR     scratch directory (default a new one under /tmp, removed at the end; a given one is kept,
#                  and its corpus is reused)
#   --many N       files in the many-small-files test (default 100000)
#   --markdown     print the tables as Markdown (for the README)
#
# Times are wall-clock seconds from the page cache, the best of the rounds for every row, SORVEL and peers
# alike; the machine may be shared, so compare ratios taken in the same run rather than absolute figures.
# Peak memory is the largest resident set over the rounds.
set -u -o pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=5
THREADS=2
BUILD=build
WORK=""
FULL=0
MANY=100000
SKIP_APPEND=0
SKIP_MANY=0
MARKDOWN=0
while [ $# -gt 0 ]; do
  case "$1" in
    --full) FULL=1 ;;
    --runs) RUNS=$2; shift ;;
    --threads) THREADS=$2; shift ;;
    --build) BUILD=$2; shift ;;
    --work) WORK=$2; shift ;;
    --many) MANY=$2; shift ;;
    --skip-append) SKIP_APPEND=1 ;;
    --skip-many) SKIP_MANY=1 ;;
    --markdown) MARKDOWN=1 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) echo "compare.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac

# ---- what must be there ----
declare -A PACKAGE_OF=([gzip]=gzip [pigz]=pigz [zip]=zip [unzip]=unzip [bzip2]=bzip2 [pbzip2]=pbzip2
                       [lbzip2]=lbzip2 [7zz]=7zip [python3]=python3 [tar]=tar [cmake]=cmake)
missing=()
for tool in "${!PACKAGE_OF[@]}"; do command -v "$tool" >/dev/null 2>&1 || missing+=("${PACKAGE_OF[$tool]}"); done
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "compare.sh: missing tools; install them with:" >&2
  echo "  apt-get install $(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')" >&2
  exit 2
fi
MAKE_CORPUS=""
for c in "${SORVEL_MAKE_CORPUS:-}" "$ROOT/../shared/bench/make-corpus.sh" "$ROOT/../../shared/bench/make-corpus.sh"; do
  if [ -n "$c" ] && [ -f "$c" ]; then MAKE_CORPUS=$c; break; fi
done
if [ -z "$MAKE_CORPUS" ]; then
  echo "compare.sh: the corpus script shared/bench/make-corpus.sh was not found beside the repository;" >&2
  echo "  name it with SORVEL_MAKE_CORPUS=/path/to/make-corpus.sh" >&2
  exit 2
fi
CLI="$BUILD/cli/sorvel-cli"
if [ ! -x "$CLI" ] || [ -f "$BUILD/build.ninja" ]; then
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
  fi
  cmake --build "$BUILD" -j2 --target sorvel-cli >/dev/null || { echo "compare.sh: building sorvel-cli failed" >&2; exit 1; }
fi
if ! "$CLI" create --help 2>/dev/null | grep -q -- '--threads'; then
  echo "compare.sh: $CLI has no --threads option; build it from a tree that has one" >&2
  exit 2
fi

KEEP_WORK=1
if [ -z "$WORK" ]; then WORK=$(mktemp -d /tmp/sorvel-compare.XXXXXX); KEEP_WORK=0; fi
mkdir -p "$WORK" || exit 1
WORK=$(cd "$WORK" && pwd)
cleanup() { [ "$KEEP_WORK" = 1 ] || rm -rf "$WORK"; }
trap cleanup EXIT

# ---- the corpus ----
if [ "$FULL" = 1 ]; then CORPUS="$WORK/corpus-full"; SIZE_FLAG=""; else CORPUS="$WORK/corpus-small"; SIZE_FLAG="--small"; fi
if [ ! -f "$CORPUS/MANIFEST.txt" ]; then
  echo "building the corpus in $CORPUS ..." >&2
  bash "$MAKE_CORPUS" $SIZE_FLAG "$CORPUS" >/dev/null || { echo "compare.sh: the corpus script failed" >&2; exit 1; }
fi
FILES="$CORPUS/files"
TAR="$CORPUS/corpus.tar"
INPUT_BYTES=$(awk -F'\t' '{s += $2} END {printf "%d", s}' "$CORPUS/MANIFEST.tsv")
INPUT_FILES=$(wc -l < "$CORPUS/MANIFEST.tsv")
cat "$TAR" > /dev/null; find "$FILES" -type f -exec cat {} + > /dev/null  # into the page cache

OUT="$WORK/out"
mkdir -p "$OUT"
RESULTS="$WORK/results.tsv"   # row, phase, seconds, peak KiB, bytes
: > "$RESULTS"

# measure ROW PHASE OUTPUT_FILE CMD...: runs CMD once under /usr/bin/time; records wall seconds, peak memory
# and the size of OUTPUT_FILE (or of the directory) afterwards.
measure() {
  local row=$1 phase=$2 output=$3; shift 3
  local t0 t1 rss bytes
  t0=$EPOCHREALTIME
  if ! /usr/bin/time -f %M -o "$WORK/rss" "$@" > /dev/null 2> "$WORK/stderr" < /dev/null; then
    echo "compare.sh: '$row' $phase failed: $*" >&2
    sed 's/^/  /' "$WORK/stderr" | head -5 >&2
    return 1
  fi
  t1=$EPOCHREALTIME
  rss=$(tail -n 1 "$WORK/rss")
  bytes=0
  if [ -n "$output" ] && [ -e "$output" ]; then bytes=$(du -sb "$output" | cut -f1); fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$row" "$phase" "$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f", b - a}')" \
    "$rss" "$bytes" >> "$RESULTS"
}

fresh() { rm -rf "$1"; mkdir -p "$1"; }
T=$THREADS
S() { "$CLI" "$@" -q; }   # SORVEL, without the progress line
# Extraction runs with --no-flush, as the peers do not flush what they write either; one extra measurement
# below shows the default (every file flushed to disk).

# ---- the rows: compress, then extract, each a shell function ----
ROWS=()
row() { ROWS+=("$1"); }

# deflate
row "sorvel zip -l 6";          c_1() { S create "$OUT/z6.kvx" --force --no-password -m zip -l 6 -t $T -C "$FILES" '*'; }
                                x_1() { S extract "$OUT/z6.kvx" -p '' -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "sorvel zip -l 9";          c_2() { S create "$OUT/z9.kvx" --force --no-password -m zip -l 9 -t $T -C "$FILES" '*'; }
                                x_2() { S extract "$OUT/z9.kvx" -p '' -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "gzip -6";                  c_3() { bash -c 'gzip -6 -c "$1" > "$2"' _ "$TAR" "$OUT/t.gz"; }
                                x_3() { bash -c 'gzip -dc "$1" > "$2"' _ "$OUT/t.gz" "$OUT/t.tar"; }
row "pigz -p$T -6";             c_4() { bash -c 'pigz -p "$3" -6 -c "$1" > "$2"' _ "$TAR" "$OUT/p.gz" "$T"; }
                                x_4() { bash -c 'pigz -p "$3" -dc "$1" > "$2"' _ "$OUT/p.gz" "$OUT/t.tar" "$T"; }
row "zip -r -6";                c_5() { bash -c 'cd "$1" && zip -r -q -6 "$2" .' _ "$FILES" "$OUT/z.zip"; }
                                x_5() { unzip -q -o "$OUT/z.zip" -d "$OUT/x"; }
# bzip2
row "sorvel bzip -l 9";         c_6() { S create "$OUT/b9.kvx" --force --no-password -m bzip -l 9 -t $T -C "$FILES" '*'; }
                                x_6() { S extract "$OUT/b9.kvx" -p '' -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "bzip2 -9";                 c_7() { bash -c 'bzip2 -9 -c "$1" > "$2"' _ "$TAR" "$OUT/t.bz2"; }
                                x_7() { bash -c 'bzip2 -dc "$1" > "$2"' _ "$OUT/t.bz2" "$OUT/t.tar"; }
row "pbzip2 -p$T -9";           c_8() { bash -c 'pbzip2 -p"$3" -9 -c "$1" > "$2"' _ "$TAR" "$OUT/pb.bz2" "$T"; }
                                x_8() { bash -c 'pbzip2 -p"$3" -dc "$1" > "$2"' _ "$OUT/pb.bz2" "$OUT/t.tar" "$T"; }
row "lbzip2 -n$T -9";           c_9() { bash -c 'lbzip2 -n "$3" -9 -c "$1" > "$2"' _ "$TAR" "$OUT/lb.bz2" "$T"; }
                                x_9() { bash -c 'lbzip2 -n "$3" -dc "$1" > "$2"' _ "$OUT/lb.bz2" "$OUT/t.tar" "$T"; }
# PPM
row "sorvel ppm -l 6";          c_10() { S create "$OUT/p6.kvx" --force --no-password -m ppm -l 6 -t $T -C "$FILES" '*'; }
                                x_10() { S extract "$OUT/p6.kvx" -p '' -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "7zz PPMd o=8 mem=25m";     c_11() { 7zz a -bd -bso0 -m0=PPMd:o=8:mem=25m -mmt=1 "$OUT/p.7z" "$FILES/." ; }
                                x_11() { 7zz x -bd -bso0 -y -o"$OUT/x" "$OUT/p.7z"; }
# encryption and store
row "sorvel zip -l 1";          c_12() { S create "$OUT/z1.kvx" --force --no-password -m zip -l 1 -t $T -C "$FILES" '*'; }
                                x_12() { S extract "$OUT/z1.kvx" -p '' -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "sorvel zip -l 1 rijndael-128"
                                c_13() { S create "$OUT/z1e.kvx" --force -p bench -e rijndael-128 -m zip -l 1 -t $T -C "$FILES" '*'; }
                                x_13() { S extract "$OUT/z1e.kvx" -p bench -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "7zz zip AES-256 -mx=1";    c_14() { 7zz a -bd -bso0 -tzip -mem=AES256 -pbench -mx=1 -mmt=$T "$OUT/e.zip" "$FILES/."; }
                                x_14() { 7zz x -bd -bso0 -y -pbench -o"$OUT/x" "$OUT/e.zip"; }
row "sorvel zip AES-256 -l 1 (.zip)"
                                c_15() { S create "$OUT/e-sorvel.zip" --force -p bench -l 1 -t $T -C "$FILES" '*'; }
                                x_15() { S extract "$OUT/e-sorvel.zip" -p bench -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "sorvel store -l 0";        c_16() { S create "$OUT/s.kvx" --force --no-password -m zip -l 0 -t $T -C "$FILES" '*'; }
                                x_16() { S extract "$OUT/s.kvx" -p '' -t $T -o "$OUT/x" --overwrite always --no-flush; }
row "cat (files into one)";     c_17() { bash -c 'cd "$1" && find . -type f -print0 | sort -z | xargs -0 cat > "$2"' _ "$FILES" "$OUT/cat.out"; }
                                x_17() { :; }
row "cat + fsync";              c_18() { bash -c 'cd "$1" && find . -type f -print0 | sort -z | xargs -0 cat > "$2" && sync "$2"' _ "$FILES" "$OUT/cat.out"; }
                                x_18() { :; }
# The rows run under /usr/bin/time, so they are exported to the shell it starts.
export CLI OUT FILES TAR T
export -f S $(compgen -A function | grep -E '^[cx]_[0-9]+$')

OUTPUT_OF=("" "$OUT/z6.kvx" "$OUT/z9.kvx" "$OUT/t.gz" "$OUT/p.gz" "$OUT/z.zip" "$OUT/b9.kvx" "$OUT/t.bz2" "$OUT/pb.bz2"
           "$OUT/lb.bz2" "$OUT/p6.kvx" "$OUT/p.7z" "$OUT/z1.kvx" "$OUT/z1e.kvx" "$OUT/e.zip" "$OUT/e-sorvel.zip"
           "$OUT/s.kvx" "$OUT/cat.out" "$OUT/cat.out")

# Warm-up: every compressor once, so that the first round does not pay for cold code.
for i in $(seq 1 ${#ROWS[@]}); do rm -f "${OUTPUT_OF[$i]}"; "c_$i" > /dev/null 2>&1 < /dev/null || true; done

for round in $(seq 1 "$RUNS"); do
  echo "round $round of $RUNS ..." >&2
  for i in $(seq 1 ${#ROWS[@]}); do
    # Outputs of the previous round are removed first, outside the timing.
    rm -f "${OUTPUT_OF[$i]}"
    measure "$i" c "${OUTPUT_OF[$i]}" bash -c "c_$i" || exit 1
    [ "$i" -ge 17 ] && continue  # the cat rows only write
    fresh "$OUT/x"; rm -f "$OUT/t.tar"
    measure "$i" x "" bash -c "x_$i" || exit 1
  done
done

# ---- extraction with the engine's default FlushBuffers, beside --no-flush and unzip in the same round ----
# Each run starts after a sync outside the timing: the flushed run's synchronisation would otherwise also
# write back the removal of the previous round's tree, which is the benchmark's doing, not the tool's.
fresh_synced() { fresh "$1"; sync; }
for round in $(seq 1 "$RUNS"); do
  fresh_synced "$OUT/x"
  measure extract-flushed x "" "$CLI" extract "$OUT/z6.kvx" -q -p '' -t $T -o "$OUT/x" --overwrite always || exit 1
  fresh_synced "$OUT/x"
  measure extract-noflush x "" "$CLI" extract "$OUT/z6.kvx" -q -p '' -t $T -o "$OUT/x" --overwrite always --no-flush || exit 1
  fresh_synced "$OUT/x"
  measure extract-unzip x "" unzip -q -o "$OUT/z.zip" -d "$OUT/x" || exit 1
done

# ---- one thread: PPM per thread against 7zz PPMd (single-threaded), and extraction with 1 and 2 threads ----
for round in $(seq 1 "$RUNS"); do
  rm -f "$OUT/p6t1.kvx"
  measure ppm-t1 c "$OUT/p6t1.kvx" "$CLI" create "$OUT/p6t1.kvx" -q --force --no-password -m ppm -l 6 -t 1 -C "$FILES" '*' || exit 1
  for a in z6 b9 p6; do
    for t in 1 2; do
      fresh "$OUT/x"
      measure "extract-$a-t$t" x "" "$CLI" extract "$OUT/$a.kvx" -q -p '' -t $t -o "$OUT/x" --overwrite always --no-flush || exit 1
    done
  done
  # unzip beside them in the same round: the absolute time of a deflate extraction
  fresh "$OUT/x"
  measure extract-unzip-threads x "" unzip -q -o "$OUT/z.zip" -d "$OUT/x" || exit 1
done

# ---- the protected mode against Rijndael 128, one thread, deflate 1 ----
# These rows only run Argon2id at its smallest cost (1 pass, 64 KiB; stored in the archive, so extraction
# follows it): the goal compares the data path, apart from the one derivation per command, which is measured
# on its own at the default cost (an empty archive made and tested).
for round in $(seq 1 "$RUNS"); do
  for e in rijndael-128 xchacha20; do
    rm -f "$OUT/enc-$e.kvx"
    measure "enc-$e-t1" c "$OUT/enc-$e.kvx" "$CLI" create "$OUT/enc-$e.kvx" -q --force -p bench -e $e \
      --kdf-passes 1 --kdf-memory 64 -m zip -l 1 -t 1 -C "$FILES" '*' || exit 1
    fresh "$OUT/x"
    measure "enc-$e-t1" x "" "$CLI" extract "$OUT/enc-$e.kvx" -q -p bench -t 1 -o "$OUT/x" --overwrite always --no-flush || exit 1
  done
  rm -f "$OUT/kdf.kvx"
  measure kdf-default c "$OUT/kdf.kvx" "$CLI" create "$OUT/kdf.kvx" -q --force -p bench -e xchacha20 --empty || exit 1
  measure kdf-default x "" "$CLI" test "$OUT/kdf.kvx" -q -p bench || exit 1
done

# ---- appending 1 MiB to a 256 MiB archive ----
if [ "$SKIP_APPEND" = 0 ]; then
  echo "appending: building two 256 MiB archives ..." >&2
  BIG="$WORK/big"
  if [ ! -f "$BIG/done" ]; then
    rm -rf "$BIG"; mkdir -p "$BIG/data"
    n=0
    while [ $(( n * INPUT_BYTES )) -lt $(( 256 * 1048576 )) ]; do cp -r "$FILES" "$BIG/data/copy$n"; n=$((n + 1)); done
    mkdir -p "$BIG/new"
    head -c 1048576 "$FILES/gen/app.log" > "$BIG/new/new.log"
    touch "$BIG/done"
  fi
  # Both archives store the data (256 MiB archives), are built once and copied before every round,
  # outside the timing; the new file is stored too.
  rm -f "$BIG/base.kvx" "$BIG/base.7z"
  measure append-base-sorvel c "$BIG/base.kvx" "$CLI" create "$BIG/base.kvx" -q --force --no-password -l 0 -t $T -C "$BIG/data" '*' || exit 1
  measure append-base-7zz c "$BIG/base.7z" bash -c 'cd "$1" && 7zz a -bd -bso0 -mx=0 "$2" .' _ "$BIG/data" "$BIG/base.7z" || exit 1
  for round in $(seq 1 "$RUNS"); do
    cp "$BIG/base.kvx" "$BIG/a.kvx"; cp "$BIG/base.7z" "$BIG/a.7z"; sync
    measure append-sorvel c "$BIG/a.kvx" "$CLI" add "$BIG/a.kvx" -q -p '' -l 0 -t $T -C "$BIG/new" new.log || exit 1
    measure append-7zz c "$BIG/a.7z" bash -c 'cd "$1" && 7zz u -bd -bso0 -mx=0 "$2" new.log' _ "$BIG/new" "$BIG/a.7z" || exit 1
  done
  # Memory does not grow with the input: the same 256 MiB compressed at the highest deflate level.
  measure big-z9 c "$WORK/big9.kvx" "$CLI" create "$WORK/big9.kvx" -q --force --no-password -m zip -l 9 -t $T -C "$BIG/data" '*' || exit 1
  rm -f "$WORK/big9.kvx"
fi

# ---- many small files ----
if [ "$SKIP_MANY" = 0 ]; then
  echo "many small files: making $MANY ..." >&2
  TREE="$WORK/many-$MANY"
  if [ ! -f "$TREE.done" ]; then
    rm -rf "$TREE"
    python3 - "$TREE" "$MANY" <<'PY' || exit 1
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    d = os.path.join(root, "d%03d" % (i % 100))
    if i < 100: os.makedirs(d)
    with open(os.path.join(d, "f%06d.txt" % i), "w") as f:
        f.write("small file %d: %s\n" % (i, "x" * (i % 97)))
PY
    touch "$TREE.done"
  fi
  for round in $(seq 1 "$RUNS"); do
    rm -f "$WORK/many.kvx" "$WORK/many.zip"
    measure many-sorvel c "$WORK/many.kvx" "$CLI" create "$WORK/many.kvx" -q --force --no-password -m zip -l 6 -t $T -C "$TREE" '*' || exit 1
    measure many-zip c "$WORK/many.zip" bash -c 'cd "$1" && zip -r -q "$2" .' _ "$TREE" "$WORK/many.zip" || exit 1
    measure many-list c "" "$CLI" list "$WORK/many.kvx" -q -p '' || exit 1
  done
fi

# ---- report ----
python3 - "$RESULTS" "$INPUT_BYTES" "$INPUT_FILES" "$RUNS" "$THREADS" "$FULL" "$MARKDOWN" "${ROWS[@]}" <<'PY'
import sys
results, input_bytes, input_files, runs, threads, full, markdown = sys.argv[1:8]
names = sys.argv[8:]
input_bytes, runs, threads, markdown = int(input_bytes), int(runs), int(threads), markdown == "1"
data = {}
for line in open(results):
    row, phase, sec, rss, size = line.rstrip("\n").split("\t")
    d = data.setdefault((row, phase), {"t": [], "rss": 0, "size": 0})
    d["t"].append(float(sec)); d["rss"] = max(d["rss"], int(rss)); d["size"] = int(size) or d["size"]
# The best round of each row: other work on a shared machine only ever adds time.
best = lambda row, phase: min(data[(row, phase)]["t"]) if (row, phase) in data else None
MB = 1e6

def table(header, rows):
    if markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "|".join("---" if i == 0 else "---:" for i in range(len(header))) + "|")
        for r in rows: print("| " + " | ".join(r) + " |")
    else:
        w = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
        fmt = lambda r: "  ".join(str(x).ljust(w[0]) if i == 0 else str(x).rjust(w[i]) for i, x in enumerate(r))
        print(fmt(header)); print("  ".join("-" * x for x in w))
        for r in rows: print(fmt(r))
    print()

corpus = "full" if full == "1" else "small"
print(f"corpus: {corpus}, {input_files} files, {input_bytes / 1048576:.2f} MiB; {threads} threads; best of {runs} rounds")
print()
rows = []
for i, name in enumerate(names, 1):
    r = str(i)
    c, x = best(r, "c"), best(r, "x")
    size = data[(r, "c")]["size"]
    mem = max(data[(r, "c")]["rss"], data.get((r, "x"), {"rss": 0})["rss"]) / 1024
    rows.append([name, f"{c:.3f}", f"{input_bytes / c / MB:.1f}",
                 f"{x:.3f}" if x is not None else "-",
                 f"{input_bytes / x / MB:.1f}" if x is not None else "-",
                 f"{size:,}", f"{size / input_bytes * 100:.1f} %", f"{mem:.1f}"])
table(["tool", "compress s", "MB/s", "extract s", "MB/s", "size (bytes)", "of input", "peak MiB"], rows)

def ratio(a, b): return a / b
goals = []
def goal(text, value, limit, fmt="{:.2f}×", lower_is_better=True):
    ok = value <= limit if lower_is_better else value >= limit
    goals.append([text, fmt.format(value), ("≤ " if lower_is_better else "≥ ") + fmt.format(limit), "met" if ok else "missed"])
idx = {name: str(i) for i, name in enumerate(names, 1)}
def find(prefix): return next(v for k, v in idx.items() if k.startswith(prefix))
z6, gz, pigz = find("sorvel zip -l 6"), find("gzip -6"), find("pigz")
goal("deflate 6: compress time / pigz", ratio(best(z6, "c"), best(pigz, "c")), 1.0)
goal("deflate 6: size / gzip -6", ratio(data[(z6, "c")]["size"], data[(gz, "c")]["size"]), 1.02)
goal("deflate 6: extract time / gzip -d", ratio(best(z6, "x"), best(gz, "x")), 0.5)
goal("bzip2 9: compress time / pbzip2", ratio(best(find("sorvel bzip"), "c"), best(find("pbzip2"), "c")), 1.0)
p6, p7 = find("sorvel ppm"), find("7zz PPMd")
goal("PPM 6: compress time / 7zz PPMd", ratio(best(p6, "c"), best(p7, "c")), 1.0)
goal("PPM 6: size / 7zz PPMd", ratio(data[(p6, "c")]["size"], data[(p7, "c")]["size"]), 1.05)
goal("deflate 1 + Rijndael 128: time / no password", ratio(best(find("sorvel zip -l 1 rij"), "c"), best(find("sorvel zip -l 1"), "c")), 1.05)
ea, e7 = find("sorvel zip AES-256"), find("7zz zip AES-256")
goal("AES-256 ZIP: create time / 7zz a -tzip -mem=AES256", ratio(best(ea, "c"), best(e7, "c")), 1.0)
goal("AES-256 ZIP: extract time / 7zz x", ratio(best(ea, "x"), best(e7, "x")), 1.0)
goal("store with CRC: throughput / cat", ratio(best(find("cat (files"), "c"), best(find("sorvel store"), "c")), 0.5, "{:.0%}", False)
goal("  the same / cat + fsync (both on disk)", ratio(best(find("cat + fsync"), "c"), best(find("sorvel store"), "c")), 0.5, "{:.0%}", False)
if ("append-sorvel", "c") in data:
    goal("append 1 MiB to 256 MiB: time / 7zz u", ratio(best("append-sorvel", "c"), best("append-7zz", "c")), 0.05, "{:.3f}×")
if ("many-sorvel", "c") in data:
    goal("100,000 small files: time / zip -r -q", ratio(best("many-sorvel", "c"), best("many-zip", "c")), 1.0)
    goal("listing 100,000 items: seconds", best("many-list", "c"), 1.0, "{:.2f} s")
if ("extract-noflush", "x") in data:
    goal("extraction flushed / --no-flush", ratio(best("extract-flushed", "x"), best("extract-noflush", "x")), 1.5)
    goal("extraction flushed / unzip -q", ratio(best("extract-flushed", "x"), best("extract-unzip", "x")), 0.6)
if ("ppm-t1", "c") in data:
    goal("PPM 6, 1 thread: compress time / 7zz PPMd", ratio(best("ppm-t1", "c"), best(p7, "c")), 1.0)
    goal("PPM 6, 1 thread: extract time / 7zz PPMd", ratio(best("extract-p6-t1", "x"), best(p7, "x")), 1.0)
    for a, label in (("z6", "deflate 6"), ("b9", "bzip2 9"), ("p6", "PPM 6")):
        goal(f"extraction {label}: 1 thread / 2 threads", ratio(best(f"extract-{a}-t1", "x"), best(f"extract-{a}-t2", "x")),
             1.7, "{:.2f}×", False)
if ("enc-xchacha20-t1", "c") in data:
    for phase, label in (("c", "create"), ("x", "extract")):
        goal(f"protected mode / Rijndael 128, deflate 1, 1 thread: {label} time",
             ratio(best("enc-xchacha20-t1", phase), best("enc-rijndael-128-t1", phase)), 1.1)
mem = max(data[(find("sorvel zip -l 9"), "c")]["rss"], data[(find("sorvel bzip"), "c")]["rss"],
          data.get(("big-z9", "c"), {"rss": 0})["rss"]) / 1024
goal("peak memory at mode 9, MiB", mem, 64, "{:.1f}")
table(["goal", "measured", "target", ""], goals)
extra = []
if ("extract-flushed", "x") in data:
    extra.append(f"sorvel zip -l 6 extraction with every file flushed to disk (the default without --no-flush): "
                 f"{best('extract-flushed', 'x'):.3f} s")
if ("extract-noflush", "x") in data:
    extra.append(f"the same round: --no-flush {best('extract-noflush', 'x'):.3f} s, unzip -q {best('extract-unzip', 'x'):.3f} s")
if ("ppm-t1", "c") in data:
    extra.append(f"PPM 6 with 1 thread: compress {best('ppm-t1', 'c'):.3f} s, extract {best('extract-p6-t1', 'x'):.3f} s "
                 f"(7zz PPMd {best(p7, 'c'):.3f} s and {best(p7, 'x'):.3f} s)")
    extra.append("extraction 1 / 2 threads (--no-flush): " + ", ".join(
        f"{a} {best(f'extract-{a}-t1', 'x'):.3f} / {best(f'extract-{a}-t2', 'x'):.3f} s" for a in ("z6", "b9", "p6")))
    extra.append(f"the same rounds: unzip -q {best('extract-unzip-threads', 'x'):.3f} s; deflate 6 with 2 threads / unzip -q "
                 f"{ratio(best('extract-z6-t2', 'x'), best('extract-unzip-threads', 'x')):.2f}×")
if ("append-sorvel", "c") in data:
    extra.append(f"append: sorvel add {best('append-sorvel', 'c'):.3f} s, 7zz u {best('append-7zz', 'c'):.3f} s "
                 f"(archives {data[('append-base-sorvel', 'c')]['size']:,} and {data[('append-base-7zz', 'c')]['size']:,} bytes; "
                 f"both stored)")
if ("big-z9", "c") in data:
    extra.append(f"256 MiB at zip -l 9: {best('big-z9', 'c'):.1f} s, peak {data[('big-z9', 'c')]['rss'] / 1024:.1f} MiB")
if ("many-sorvel", "c") in data:
    extra.append(f"many small files: sorvel create {best('many-sorvel', 'c'):.2f} s, zip -r -q {best('many-zip', 'c'):.2f} s, "
                 f"sorvel list {best('many-list', 'c'):.2f} s")
if ("enc-xchacha20-t1", "c") in data:
    extra.append(f"deflate 1, 1 thread, create / extract: Rijndael 128 {best('enc-rijndael-128-t1', 'c'):.3f} / "
                 f"{best('enc-rijndael-128-t1', 'x'):.3f} s, protected mode (Argon2id 1 pass, 64 KiB) "
                 f"{best('enc-xchacha20-t1', 'c'):.3f} / {best('enc-xchacha20-t1', 'x'):.3f} s")
    extra.append(f"protected mode at the default Argon2id cost, an empty archive: create {best('kdf-default', 'c'):.3f} s, "
                 f"test {best('kdf-default', 'x'):.3f} s (one derivation each)")
for e in extra: print(e)
PY
