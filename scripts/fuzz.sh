#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time; fails on any crash, leak, timeout,
# out-of-memory or broken property. First every kept regression input is run once.
# Usage: scripts/fuzz.sh [seconds-per-target] [target ...]
#   seconds-per-target  default 60; give more for a longer hunt, e.g. scripts/fuzz.sh 3600
#   targets             archive, database, workfile, formats (default: all four)
# Findings land in build/fuzz/findings/<target>/; the growing corpus is kept in build/fuzz/corpus/<target>/.
# ORDELIN_FUZZ_BUILD names another build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(archive database workfile formats)
build="${ORDELIN_FUZZ_BUILD:-$root/build/fuzz}"

mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  exit 1
fi
grep -F 'libdeflate' "$build/configure.log" || true
cmake --build "$build" -j 2
# The archive's libdeflate paths are what the program runs; a build that lost them fuzzes something else.
if ! nm "$build/fuzz_archive" | grep ' libdeflate_' >/dev/null; then
  echo "!! the fuzz targets are not linked with libdeflate" >&2
  exit 1
fi
echo "== fuzz targets linked with libdeflate"
"$root/fuzz/corpus-seeds" "$build" "$build/seeds"

# The targets write and read small files for every input; a memory-backed folder makes that cheap.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
summary=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t/"
  regressions="$root/fuzz/regressions/$t"
  mkdir -p "$corpus" "$findings"
  log="$build/fuzz-$t.log"

  if compgen -G "$regressions/*" >/dev/null; then
    echo "== $t: kept regression inputs"
    if ! "$build/fuzz_$t" -runs=0 -artifact_prefix="$findings" "$regressions"/* >"$build/regressions-$t.log" 2>&1; then
      tail -n 40 "$build/regressions-$t.log"
      echo "!! $t: a kept regression input fails again"
      status=1
      continue
    fi
  fi

  echo "== $t: fuzzing for ${seconds}s"
  dirs=("$corpus" "$build/seeds/$t")
  [[ -d "$regressions" ]] && dirs+=("$regressions")
  if "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$findings" "${dirs[@]}" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    summary+=("$t: ${runs:-?} executions, no finding")
  else
    tail -n 60 "$log"
    echo "!! $t: finding kept in $findings (log: $log)"
    summary+=("$t: FINDING, see $findings")
    status=1
  fi
done

echo "== fuzz summary (${seconds}s per target)"
printf '   %s\n' "${summary[@]}"
exit "$status"
