#!/usr/bin/env bash
# Deliberate one-line faults against the default tests: each mutation is applied to a scratch copy of the
# tree, the test programs it concerns are built and run, and a table says which mutations the tests kill.
# A mutation that survives marks a behaviour no test pins down. Not part of the default run (it builds a
# second tree and runs whole test programs once per mutation).
#
# Usage: tests/mutate.sh [-k] [-r] [NAME...] (no NAME: every mutation; -k keeps the scratch tree, -r runs
#                                            again in a tree kept before, without copying or configuring)
#   MUTATE_DIR   where the scratch tree goes (default: build-mutate/ in the source tree, so that a warm
#                compiler cache is shared with build/)
#   MUTATE_JOBS  build jobs (default 2)
#
# Each mutation names a distinctive expression, found by text and not by line, anywhere in the engine's
# source folders: files and lines may move. A pattern that no longer matches exactly once is a failure of
# the run ("pattern lost"), never skipped: a refactoring must renew the mutation, not retire it silently.
# Exit status: 0 when every mutation was applied and killed, 1 otherwise, 2 when the unmutated tree fails.
# The compiler cache is used when there is one (ccache on PATH); a fresh machine builds without.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
keep=0
reuse=0
while [ "${1:-}" = "-k" ] || [ "${1:-}" = "-r" ]; do
  if [ "$1" = "-k" ]; then keep=1; else reuse=1; keep=1; fi
  shift
done
scratch=${MUTATE_DIR:-$here/build-mutate}
jobs=${MUTATE_JOBS:-2}
tree=$scratch/tree
build=$tree/build
log=$scratch/logs

# name | expression (Python regular expression, must match exactly once) | replacement | test programs
mutations=(
  "name-key-seed|kNameKeySeed = 0x1C9A7E35\b|kNameKeySeed = 0x1C9A7E35 + 1|sorvel_test_format sorvel_test_engine"
  "ppm-half-reserve|i < kReserveBlocks; \+\+i\) Push\(|i < kReserveBlocks / 2; ++i) Push(|sorvel_test_coding"
  "journal-content-check-true|if \(~crc != header\.ContentCrc\) Refuse\(|if (false) Refuse(|sorvel_test_engine"
  "zipcrypt-multiplier|\* 134775813u \+ 1;|* 134775817u + 1;|sorvel_test_coding sorvel_test_engine"
  "commit-without-journal|if \([^\n{]*\)(?= \{\n\s*m_tail->Journal = TCommitJournal::Write\()|if (false)|sorvel_test_engine"
  "rollback-drops-saved-tail|archive\.CopyFrom\(\*saved, saved->Size\(\) - m_tail->TailBase\);|(void)saved;|sorvel_test_engine"
  "journal-header-crc-unchecked|if \(LoadLE32\(b \+ kHeaderCrcAt\) != ~CalcCRC32\(0xFFFFFFFFu, b, int64_t\(kHeaderCrcAt\)\)\) return false;|;|sorvel_test_engine"
  "password-check-block-ignored|return Crc16\(copy\) == header\.CheckCrc;|return true;|sorvel_test_engine"
  "password-entry-accepts-all|\? TPasswordCheck::Accepted\s*: TPasswordCheck::Refused;|? TPasswordCheck::Accepted : TPasswordCheck::Accepted;|sorvel_test_engine"
  "name-safety-dotdot|if \(segment == \"\.\.\"\) return std::nullopt;|if (segment == \"...\") return std::nullopt;|sorvel_test_engine"
  "name-safety-absolute|if \(!name\.empty\(\) && IsPathDelimiter\(name\.front\(\)\)\) return std::nullopt;|;|sorvel_test_engine"
  "temp-file-without-excl|O_CREAT . O_EXCL . O_NOFOLLOW . O_CLOEXEC, 0600\);|O_CREAT + O_NOFOLLOW + O_CLOEXEC, 0600);|sorvel_test_platform"
  "journal-any-owner|journal\.Owner != 0\) return|journal.Owner != 0 && false) return|sorvel_test_engine"
  "zip-aes-opens-without-verifier|return std::memcmp\(verifier, salt \+ saltSize, kZipAesVerifierSize\) == 0;|return true;|sorvel_test_cli"
  "zip-aes-reads-without-verifier|if \(std::memcmp\(verifier, stored \+ saltSize, kZipAesVerifierSize\) == 0\) break;|break;|sorvel_test_cli"
  "zip-aes-ahead-without-code|if \(std::memcmp\(computed, data \+ toRead, kZipAesCodeSize\) != 0\) return false;|;|sorvel_test_cli"
  "link-chain-lexical|if \(!settled .. names\.empty\(\)\) return false;|if (names.empty()) return false;|sorvel_test_platform"
  "protected-end-mark-dropped|aad\[0\] = b\.Final \? 1 : 0;|aad[0] = 0;|sorvel_test_coding"
  "overwrite-kept-unnamed|if \(m_runResult\) m_runResult->Kept\.push_back\(SourceFileName\);|;|sorvel_test_engine sorvel_test_cli"
  "protected-directory-code-unchecked|if \(!SameCode\(DirectoryCode\(m_directory, m_archiveComment, Record, \*Keys\), Record\.DirectoryMac\)\)|if (false && !SameCode(DirectoryCode(m_directory, m_archiveComment, Record, *Keys), Record.DirectoryMac))|sorvel_test_cli"
)
source_dirs=(platform coding format engine app cli)

selected=("$@")
wanted() {
  [ ${#selected[@]} -eq 0 ] && return 0
  local s
  for s in "${selected[@]}"; do [ "$s" = "$1" ] && return 0; done
  return 1
}

# Finds the one file where the expression matches exactly once in the whole set of source folders;
# prints its path, or nothing (several matches, or none).
locate() {
  python3 - "$tree" "$1" "${source_dirs[@]}" <<'PY'
import os, re, sys
root, pattern, dirs = sys.argv[1], re.compile(sys.argv[2]), sys.argv[3:]
hits = []
for d in dirs:
    for base, _, files in os.walk(os.path.join(root, d)):
        for f in files:
            if f.endswith((".cpp", ".h")):
                p = os.path.join(base, f)
                n = len(pattern.findall(open(p, encoding="utf-8", errors="replace").read()))
                hits += [p] * n
if len(hits) == 1:
    print(hits[0])
PY
}

apply() {  # FILE EXPRESSION REPLACEMENT
  python3 - "$1" "$2" "$3" <<'PY'
import re, sys
path, pattern, replacement = sys.argv[1:4]
text = open(path, encoding="utf-8").read()
new, n = re.subn(pattern, lambda m: replacement, text)
assert n == 1, n
open(path, "w", encoding="utf-8").write(new)
PY
}

if [ $reuse -eq 0 ] || [ ! -d "$build" ]; then
  echo "mutate.sh: copying the tree to $tree" >&2
  rm -rf "$tree"
  mkdir -p "$tree" "$log"
  (cd "$here" && tar --exclude='./build*' --exclude='./.git' --exclude='./fuzz/corpus*' -cf - .) | (cd "$tree" && tar -xf -)
  launchers=()
  if command -v ccache > /dev/null; then
    launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launchers[@]}" > "$log/configure.txt" 2>&1 || {
    echo "mutate.sh: cmake failed, see $log/configure.txt" >&2
    exit 2
  }
fi
mkdir -p "$log"

# The unmutated programs must pass first, or no kill means anything.
all_targets=$(printf '%s\n' "${mutations[@]}" | cut -d'|' -f4 | tr ' ' '\n' | sort -u | tr '\n' ' ')
echo "mutate.sh: building and running the unmutated $all_targets" >&2
# shellcheck disable=SC2086
if ! nice cmake --build "$build" -j "$jobs" --target $all_targets > "$log/baseline-build.txt" 2>&1; then
  echo "mutate.sh: the unmutated tree does not build, see $log/baseline-build.txt" >&2
  exit 2
fi
for t in $all_targets; do
  if ! (cd "$build/tests" && timeout 1800 "./$t" --gtest_brief=1 > "$log/baseline-$t.txt" 2>&1); then
    echo "mutate.sh: the unmutated $t fails, see $log/baseline-$t.txt" >&2
    exit 2
  fi
done

results=()
survivors=0  # mutations not killed (survived, not built, or their pattern lost)
for entry in "${mutations[@]}"; do
  IFS='|' read -r name pattern replacement targets <<< "$entry"
  wanted "$name" || continue
  file=$(locate "$pattern")
  if [ -z "$file" ]; then
    results+=("$name|FAILED: pattern lost (not found exactly once; renew the mutation)|-|")
    survivors=$((survivors + 1))
    continue
  fi
  rel=${file#"$tree"/}
  cp "$file" "$file.orig"
  apply "$file" "$pattern" "$replacement"
  echo "mutate.sh: $name in $rel" >&2
  status=survived
  killer=""
  # shellcheck disable=SC2086
  if ! nice cmake --build "$build" -j "$jobs" --target $targets > "$log/$name-build.txt" 2>&1; then
    status="not built (see $log/$name-build.txt)"
  else
    for t in $targets; do
      (cd "$build/tests" && timeout 1800 "./$t" --gtest_brief=1 --gtest_fail_fast > "$log/$name-$t.txt" 2>&1)
      rc=$?
      if [ $rc -ne 0 ]; then
        status=killed
        [ $rc -eq 124 ] && status="killed (timeout)"
        killer=$(grep -m1 -o '^\[  FAILED  \] [A-Za-z0-9_./]*' "$log/$name-$t.txt" | sed 's/^\[  FAILED  \] //')
        killer="$t${killer:+: $killer}"
        break
      fi
    done
  fi
  [ "${status%% *}" = killed ] || survivors=$((survivors + 1))
  mv "$file.orig" "$file"
  touch "$file"
  results+=("$name|$status|$rel|$killer")
done

printf '\n| mutation | result | file | first failing test |\n|---|---|---|---|\n'
for r in "${results[@]}"; do
  IFS='|' read -r name status rel killer <<< "$r"
  printf '| %s | %s | %s | %s |\n' "$name" "$status" "$rel" "$killer"
done
[ $keep -eq 1 ] || rm -rf "$tree"
[ $survivors -eq 0 ]
