#!/usr/bin/env bash
# Cross-builds the Qt-free core (archive, task store, platform), ordelin-archive.exe and their tests for
# 64-bit Windows with MinGW-w64, and runs the tests under Wine: the same tests as on Linux, the
# Windows-only ones, and ordelin-archive.exe against ordelin-archive built for Linux, byte for byte.
#
# Folders (all below build/ unless set): ORDELIN_WINDOWS_BUILD (the cross build), ORDELIN_HOST_BUILD
# (the Linux ordelin-archive to compare with), WINEPREFIX (a Wine prefix of the run's own, so that the
# registry tests never touch another one). ORDELIN_JOBS sets the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

jobs="${ORDELIN_JOBS:-$(nproc)}"
win_build="${ORDELIN_WINDOWS_BUILD:-$root/build/windows}"
host_build="${ORDELIN_HOST_BUILD:-$root/build/windows-host}"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono or Gecko prompts on a first start

echo "== Wine prefix $WINEPREFIX"
# Made once, before the build: the test discovery already runs the programs under Wine.
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver --wait || true

echo "== ordelin-archive for Linux, to compare with"
cmake -S "$root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDELIN_BUILD_APP=OFF \
  -DORDELIN_BUILD_TESTS=OFF -DORDELIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$host_build" --target ordelin-archive -j "$jobs"

echo "== Windows cross build"
cmake -S "$root" -B "$win_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DORDELIN_BUILD_APP=OFF -DORDELIN_BUILD_BENCH=OFF \
  -DORDELIN_HOST_ARCHIVE_TOOL="$host_build/tools/ordelin-archive" >/dev/null
cmake --build "$win_build" -j "$jobs"

# Shared tests that hold on POSIX only, each with its reason, in tests/windows/PosixOnlyTests.txt.
excluded="$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' -e 's/\./\\./g' -e 's/.*/^&$/' \
  tests/windows/PosixOnlyTests.txt | paste -sd '|' -)"

echo "== Tests under Wine (leaving out the POSIX-only: $(grep -c '^[^#[:space:]]' tests/windows/PosixOnlyTests.txt))"
# One wine server for the whole run: left to itself it quits a few seconds after its last program, and a
# test that starts just then loses its connection ("recvmsg: Connection reset by peer") before it runs.
# Its services are started here too, holding none of ctest's output pipes: started by a test instead,
# they would outlive it and keep ctest waiting for the end of that test's output.
wineserver --persistent
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
wineboot </dev/null >/dev/null 2>&1 || true
# A test that fails is run once more: now and then Wine loses a test process as it starts (nothing is
# printed, not even GoogleTest's first line). A fault of ours fails both times; both tries stay in the
# log, and the tests that needed the second one are named at the end.
wine_log="$win_build/ctest-wine.log"
rc=0
ctest --test-dir "$win_build" -j "$jobs" --output-on-failure --timeout 600 -E "$excluded" \
  --repeat until-pass:2 2>&1 | tee "$wine_log" || rc=$?
retried="$(grep -v '\*\*\*Skipped' "$wine_log" \
  | sed -nE 's/^[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+\*\*\*.*/\1/p' | sort -u | paste -sd ' ' - || true)"
if [[ -n "$retried" ]]; then
  echo "== Failed under Wine at the first try: $retried"
fi
exit "$rc"
