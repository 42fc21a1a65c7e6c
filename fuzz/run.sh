#!/usr/bin/env bash
# Builds the libFuzzer targets (clang preset "fuzz" -> build-fuzz), makes their seed corpora once and runs
# every target for SECONDS, two at a time (FUZZ_JOBS). Findings land in build-fuzz/findings/; the working
# corpora grow in build-fuzz/corpus/. Exit 0: no finding; 1: a finding; 77: no clang with libFuzzer here.
# Usage: fuzz/run.sh SECONDS [TARGET...]; "ci" for SECONDS takes SORVEL_FUZZ_SECONDS (default 30, 0 skips).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
if [ "$seconds" = ci ]; then
  seconds=${SORVEL_FUZZ_SECONDS:-30}
  [ "$seconds" -gt 0 ] || { echo "fuzz/run.sh: SORVEL_FUZZ_SECONDS=0: fuzzing skipped"; exit 77; }
fi
jobs=${FUZZ_JOBS:-2}
build=${FUZZ_BUILD_DIR:-build-fuzz}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! command -v clang++ > /dev/null || ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2> /dev/null; then
  echo "fuzz/run.sh: no clang with libFuzzer: fuzzing skipped"
  exit 77
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake --preset fuzz -B "$build" > /dev/null || exit 1
fi
mapfile -t targets < <(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
[ $# -gt 0 ] && targets=("$@")
extra=()
grep -q '^sorvel-cli:' <(ninja -C "$build" -t targets all 2> /dev/null) && extra=(sorvel-cli)
cmake --build "$build" -j "$jobs" --target "${targets[@]}" "${extra[@]}" > "$build/build.log" 2>&1 \
  || { tail -30 "$build/build.log"; exit 1; }

seeds=$build/seeds
if [ ! -d "$seeds" ] && [ -x "$build/cli/sorvel-cli" ]; then
  fuzz/make_seeds.sh "$seeds" "$build/cli/sorvel-cli" > /dev/null || rm -rf "$seeds"
fi

mkdir -p "$build/findings" "$build/logs"
run_one() {
  local t=$1 corpus=$build/corpus/$1
  mkdir -p "$corpus"
  local seedDir=()
  [ -d "$seeds/$t" ] && seedDir=("$seeds/$t")
  # Inputs that once broke something stay in the corpus as well.
  [ -d "tests/data/hostile" ] && [ "$t" = fuzz_archive_open ] && seedDir+=("tests/data/hostile")
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
  "$build/fuzz/$t" "$corpus" "${seedDir[@]}" -dict=fuzz/signatures.dict -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=2560 -max_len=262144 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" > "$build/logs/$t.log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$')
  if [ $rc -eq 0 ]; then
    echo "$t: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "$t: FINDING after ${runs:-?} executions (see $build/logs/$t.log, $build/findings/)"
  fi
  return $rc
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
