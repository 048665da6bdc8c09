#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test:
#   0. the formatting check (every tracked C++ source as .clang-format lays it out);
#   1. the normal build's suite (GoogleTest, Qt Test offscreen, tool tests, the smoke test under Xvfb);
#   2. the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the Qt-free core cross-built for Windows and run under Wine;
#   4. each fuzz target for a bounded time (ORDELIN_FUZZ_SECONDS, default 60).
# Ends with one line that adds up the tests of every run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
logs="$root/build/test-logs"
mkdir -p "$logs"

passed=0
failed=0
# Runs one ctest command, shows its output and adds its counts to the totals.
count_ctest() {
  local name="$1"
  shift
  local rc=0
  "$@" 2>&1 | tee "$logs/$name.log" || rc=$?
  local line
  line="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" | tail -n 1 || true)"
  if [[ -z "$line" ]]; then
    echo "!! $name: ctest printed no summary"
    failed=$((failed + 1))
    return 1
  fi
  local bad total
  bad="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
  total="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")"
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  return "$rc"
}

status=0
echo "== formatting (clang-format --dry-run -Werror)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
  git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror; then
  passed=$((passed + 1))
else
  echo "!! sources differ from .clang-format: run clang-format -i on the files named above"
  failed=$((failed + 1))
  status=1
fi

for preset in dev asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  count_ctest "$preset" ctest --preset "$preset" -j "$jobs" || status=1
done

if [[ -f scripts/windows-tests.sh ]]; then
  echo "== Windows build under Wine"
  count_ctest windows bash scripts/windows-tests.sh || status=1
fi

if [[ -f scripts/fuzz.sh ]]; then
  echo "== fuzzing, ${ORDELIN_FUZZ_SECONDS:-60} s per target"
  if bash scripts/fuzz.sh "${ORDELIN_FUZZ_SECONDS:-60}"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
  fi
fi

echo "total: $passed passed, $failed failed"
exit "$status"
