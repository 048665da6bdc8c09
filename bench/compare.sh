#!/usr/bin/env bash
# Ordelin side by side with the tools a user would pick instead (gzip, zip/unzip) and with the floor set
# by zlib itself, in one run on this machine. Builds the release preset, makes the data in a temporary
# folder (removed at the end) and prints a table of medians and ratios.
#
#   bash bench/compare.sh          # RUNS=5 rounds of the whole-file comparisons (default)
#   RUNS=3 bash bench/compare.sh   # quicker, noisier
#
# Every ratio is Ordelin's figure over the reference's, taken in the same run; times are medians over
# RUNS rounds. CPU time (user + system) is the figure the goals are judged on when the machine is shared,
# since it does not count the time spent waiting for other programs' turns; wall time is shown beside it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${RUNS:-5}"
build="$root/build/release"

for tool in gzip zip unzip /usr/bin/time hyperfine cmake ninja; do
  if ! command -v "$tool" >/dev/null; then
    echo "compare.sh: $tool is missing; run: bash scripts/setup.sh" >&2
    exit 1
  fi
done

echo "== Building the release preset"
(cd "$root" && cmake --preset release >/dev/null)
targets=(ordelin-archive ordelin-bench-data archive_bench taskstore_bench taskformats_bench taskmerge_bench)
window=0
if cmake --build "$build" --target help | grep '^window_bench:' >/dev/null; then
  targets+=(window_bench ordelin-startup-probe qt-empty-probe)
  window=1
fi
caldav=0
if cmake --build "$build" --target help | grep '^caldav_bench:' >/dev/null; then
  targets+=(caldav_bench)
  caldav=1
fi
cmake --build "$build" -j 2 --target "${targets[@]}" | tail -n 1

tool="$build/tools/ordelin-archive"
benchdir="$build/bench"
work="$(mktemp -d "${TMPDIR:-/tmp}/ordelin-compare.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/times" "$work/config"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
started=$SECONDS

echo "== Making the data in $work"
"$benchdir/ordelin-bench-data" text "$work/text.txt" 64
"$benchdir/ordelin-bench-data" random "$work/random.bin" 64
mkdir -p "$work/db"
"$benchdir/ordelin-bench-data" database "$work/db"

# measure NAME COMMAND...: one timed run; appends "wall cpu maxrss_kib" to $work/times/NAME.
measure() {
  local name="$1"
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.out" "$@"
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.out" >>"$work/times/$name"
}
# median NAME COLUMN: the median of one column (1 wall, 2 cpu, 3 maxrss) of NAME's runs.
median() {
  awk -v c="$2" '{ print $c }' "$work/times/$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "n/a" }'; }
# verdict VALUE LIMIT [min]: whether VALUE stays at or below LIMIT (at or above with "min").
verdict() {
  awk -v v="$1" -v l="$2" -v m="${3:-max}" 'BEGIN { if (v == "" || v == "n/a") { print "no figure"; exit }
    ok = (m == "min") ? (v >= l) : (v <= l); print ok ? "met" : "NOT met" }'
}

add_ordelin() { rm -f "$work/$2.zlb"; "$tool" add "$work/$2.zlb" "$work/$1" --level maximum; }
add_gzip() { gzip -9 -c "$work/$1" >"$work/$2.gz"; }
add_zip() { rm -f "$work/$2.zip"; (cd "$work" && zip -9 -q "$2.zip" "$1"); }
export -f add_ordelin add_gzip add_zip
export tool work

echo "== $runs rounds: add and extract 64 MiB of text, add 64 MiB of random bytes"
for ((r = 1; r <= runs; r++)); do
  # The order turns each round, so that a drift in the machine's load does not favour one tool.
  case $((r % 3)) in
    1) order=(ordelin gzip zip) ;;
    2) order=(gzip zip ordelin) ;;
    0) order=(zip ordelin gzip) ;;
  esac
  for who in "${order[@]}"; do
    measure "add_text_$who" bash -c "add_$who text.txt text"
  done
  for who in "${order[@]}"; do
    rm -rf "$work/out-$who"
    mkdir -p "$work/out-$who"
    case $who in
      ordelin) measure extract_ordelin "$tool" extract "$work/text.zlb" "$work/out-ordelin" ;;
      gzip) measure extract_gzip bash -c 'gzip -dc "$work/text.gz" >"$work/out-gzip/text.txt"' ;;
      zip) measure extract_zip unzip -o -q "$work/text.zip" -d "$work/out-zip" ;;
    esac
  done
  for who in "${order[@]}"; do
    measure "add_random_$who" bash -c "add_$who random.bin random"
  done
  echo "   round $r of $runs done"
done
for who in ordelin gzip zip; do
  cmp -s "$work/text.txt" "$work/out-$who/text.txt" || { echo "compare.sh: $who extracted other bytes" >&2; exit 1; }
done

# Sizes: the member's stored bytes against the whole .gz/.zip file; the rest of the archive is the
# registry and the trailer.
stored_text="$("$tool" list "$work/text.zlb" | awk -F'\t' 'NR == 1 { print $5 }')"
archive_text="$(stat -c %s "$work/text.zlb")"
gz_text="$(stat -c %s "$work/text.gz")"
zip_text="$(stat -c %s "$work/text.zip")"
random_stored_flag="$("$tool" list "$work/random.zlb" | awk -F'\t' 'NR == 1 { print $8 }')"

echo "== Memory: a 512 MiB member added and extracted"
for i in 1 2 3 4 5 6 7 8; do cat "$work/text.txt"; done >"$work/big.txt"
rm -rf "$work/out-ordelin" "$work/out-gzip" "$work/out-zip" "$work/"*.gz "$work/"*.zip
measure baseline "$tool" list "$work/db/Ordelin.dat" >/dev/null
measure big_add "$tool" add "$work/big.zlb" "$work/big.txt" --level fastest
rm -f "$work/big.txt"
mkdir -p "$work/out-big"
measure big_extract "$tool" extract "$work/big.zlb" "$work/out-big"
big_size="$(stat -c %s "$work/out-big/big.txt")"
rm -rf "$work/out-big" "$work/big.zlb"

echo "== StreamCRC against zlib's crc32, and the save's replace with either deflate (archive_bench)"
"$benchdir/archive_bench" --benchmark_filter='BM_StreamCRC|BM_ZlibCrc32|BM_ReplaceTaskFile' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/crc.json" --benchmark_out_format=json >/dev/null 2>&1
# gbench NAME FILE FIELD: real_time or cpu_time of one aggregate of a Google Benchmark JSON report, in ms.
# With a single repetition there are no aggregates: NAME_median then falls back to the one run.
gbench() {
  local v
  v="$(gbench_field "$@")"
  [[ -z $v && $1 == *_median ]] && v="$(gbench_field "${1%_median}" "$2" "$3")"
  echo "$v"
}
gbench_field() {
  awk -v n="\"$1\"," -v f="\"$3\":" '
    $1 == "\"name\":" { hit = ($2 == n) }
    hit && $1 == f { v = $2; sub(/,$/, "", v) }
    hit && $1 == "\"time_unit\":" { u = $2; gsub(/[",]/, "", u); m = (u == "ns") ? 1e-6 : (u == "us") ? 1e-3 : (u == "s") ? 1e3 : 1; printf "%.3f\n", v * m; exit }
  ' "$2"
}
crc_ours_cpu="$(gbench BM_StreamCRC_median "$work/crc.json" cpu_time)"
crc_zlib_cpu="$(gbench BM_ZlibCrc32_median "$work/crc.json" cpu_time)"
crc_ours_real="$(gbench BM_StreamCRC_median "$work/crc.json" real_time)"
crc_zlib_real="$(gbench BM_ZlibCrc32_median "$work/crc.json" real_time)"
replace_zlib="$(gbench BM_ReplaceTaskFile/fast:0_median "$work/crc.json" cpu_time)"
replace_fast="$(gbench BM_ReplaceTaskFile/fast:1_median "$work/crc.json" cpu_time)"

echo "== Apply on a full database against the zlib level 9 floor (taskstore_bench)"
# Repetitions interleaved in random order: a drift in the machine's load falls on the apply and its floor alike.
"$benchdir/taskstore_bench" --benchmark_filter='programs:5' --benchmark_repetitions="$runs" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/apply.json" --benchmark_out_format=json >/dev/null 2>&1
apply_cpu="$(gbench BM_ApplyOnFullDatabase/programs:5_median "$work/apply.json" cpu_time)"
apply_real="$(gbench BM_ApplyOnFullDatabase/programs:5_median "$work/apply.json" real_time)"
floor_cpu="$(gbench BM_ZlibLevel9Floor/programs:5_median "$work/apply.json" cpu_time)"
floor_real="$(gbench BM_ZlibLevel9Floor/programs:5_median "$work/apply.json" real_time)"
dfloor_cpu="$(gbench BM_LibdeflateLevel9Floor/programs:5_median "$work/apply.json" cpu_time)"
dfloor_real="$(gbench BM_LibdeflateLevel9Floor/programs:5_median "$work/apply.json" real_time)"

echo "== Export and import of 1000 tasks in each exchange format (taskformats_bench)"
"$benchdir/taskformats_bench" --benchmark_filter='BM_(Export|Import)1000' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/formats.json" --benchmark_out_format=json >/dev/null 2>&1
echo "== A sync client's copy merged into a full database against an apply that writes (taskmerge_bench)"
"$benchdir/taskmerge_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/merge.json" --benchmark_out_format=json >/dev/null 2>&1
merge_cpu="$(gbench BM_MergeCopyIntoFullDatabase_median "$work/merge.json" cpu_time)"
merge_real="$(gbench BM_MergeCopyIntoFullDatabase_median "$work/merge.json" real_time)"
# The apply that writes (ten marks flipped each round, a version kept), from the same program and run.
write_cpu="$(gbench BM_ApplyThatWritesFullDatabase_median "$work/merge.json" cpu_time)"
write_real="$(gbench BM_ApplyThatWritesFullDatabase_median "$work/merge.json" real_time)"

if ((window)); then
  echo "== The window, offscreen (window_bench and whole-process starts)"
  export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
  "$benchdir/window_bench" --benchmark_repetitions=3 --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/window.json" --benchmark_out_format=json >/dev/null 2>&1
  mkdir -p "$work/start0" "$work/start1000"
  cp "$work/db/Ordelin.dat" "$work/start1000/"
  # Whole processes: the program's start up to its first program's tasks listed and the window shown,
  # and an empty Qt Widgets program. The first warm-up start in start0 creates its empty database.
  for probe in empty start0 start1000; do
    case $probe in
      empty) dir="$work" cmd="$benchdir/qt-empty-probe" ;;
      *) dir="$work/$probe" cmd="$benchdir/ordelin-startup-probe" ;;
    esac
    (cd "$dir" && hyperfine -N --style none --warmup 2 --runs $((runs * 4)) --export-csv "$work/$probe.csv" "$cmd" \
      >/dev/null 2>&1)
  done
  (cd "$work/start1000" && "$benchdir/ordelin-startup-probe" 2>/dev/null) >"$work/probe.out"
  # hyperfine CSV: command,mean,stddev,median,user,system,min,max (seconds).
  hf() { awk -F, 'NR == 2 { printf "%.1f %.1f\n", $4 * 1000, ($5 + $6) * 1000 }' "$work/$1.csv"; }
  read -r empty_wall empty_cpu <<<"$(hf empty)"
  read -r start0_wall start0_cpu <<<"$(hf start0)"
  read -r start1000_wall start1000_cpu <<<"$(hf start1000)"
fi
if ((caldav)); then
  echo "== A phone sync of 1000 tasks with nothing changed against reading the whole list (caldav_bench, Radicale)"
  "$benchdir/caldav_bench" --benchmark_out="$work/caldav.json" --benchmark_out_format=json >/dev/null 2>&1 || true
  sync_real="$(gbench BM_SyncThousandTasksNothingChanged/iterations:20 "$work/caldav.json" real_time)"
  read_real="$(gbench BM_ReadThousandTasks/iterations:5 "$work/caldav.json" real_time)"
  sync_requests="$(awk '$1 == "\"requests\":" { v = $2; sub(/,$/, "", v); printf "%g\n", v; exit }' "$work/caldav.json")"
fi
elapsed=$((SECONDS - started))
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
signed_mib() { awk -v k="$1" 'BEGIN { printf "%+.1f", k / 1024 }'; }
row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }

t_ord_cpu="$(median add_text_ordelin 2)"; t_ord_wall="$(median add_text_ordelin 1)"
t_gz_cpu="$(median add_text_gzip 2)"; t_gz_wall="$(median add_text_gzip 1)"
t_zip_cpu="$(median add_text_zip 2)"; t_zip_wall="$(median add_text_zip 1)"
x_ord_cpu="$(median extract_ordelin 2)"; x_ord_wall="$(median extract_ordelin 1)"
x_gz_cpu="$(median extract_gzip 2)"; x_gz_wall="$(median extract_gzip 1)"
x_zip_cpu="$(median extract_zip 2)"; x_zip_wall="$(median extract_zip 1)"
r_ord_cpu="$(median add_random_ordelin 2)"; r_ord_wall="$(median add_random_ordelin 1)"
r_gz_cpu="$(median add_random_gzip 2)"; r_gz_wall="$(median add_random_gzip 1)"
base_rss="$(median baseline 3)"; add_rss="$(median big_add 3)"; ext_rss="$(median big_extract 3)"

echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"\
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) RAM, $(uname -sr);"\
  "load average $load_before before, $load_after after; $elapsed s for the measurements."
echo "Tools: $(gzip --version | head -n 1), zip $(zip -v | awk 'NR == 2 { print $4 }'),"\
  "unzip $(unzip -v | awk 'NR == 1 { print $2 }'), hyperfine $(hyperfine --version | awk '{ print $2 }'); $runs rounds, medians."
echo
row "Goal" "Ordelin" "Reference" "Ratio CPU (wall)" "Target" "Verdict"
row "---" "---" "---" "---" "---" "---"
row "1 CRC of 64 MiB: StreamCRC vs crc32 on the buffer" "${crc_ours_cpu} ms" "${crc_zlib_cpu} ms" \
  "$(ratio "$crc_zlib_cpu" "$crc_ours_cpu") ($(ratio "$crc_zlib_real" "$crc_ours_real")) of the speed" ">= 0.95" \
  "$(verdict "$(ratio "$crc_zlib_cpu" "$crc_ours_cpu")" 0.95 min)"
row "2 add 64 MiB text, fcMaximum, vs gzip -9" "${t_ord_cpu} s (${t_ord_wall} s)" "${t_gz_cpu} s (${t_gz_wall} s)" \
  "$(ratio "$t_ord_cpu" "$t_gz_cpu") ($(ratio "$t_ord_wall" "$t_gz_wall"))" "<= 1.05" \
  "$(verdict "$(ratio "$t_ord_cpu" "$t_gz_cpu")" 1.05)"
row "2 add 64 MiB text, fcMaximum, vs zip -9" "${t_ord_cpu} s (${t_ord_wall} s)" "${t_zip_cpu} s (${t_zip_wall} s)" \
  "$(ratio "$t_ord_cpu" "$t_zip_cpu") ($(ratio "$t_ord_wall" "$t_zip_wall"))" "<= 1.05" \
  "$(verdict "$(ratio "$t_ord_cpu" "$t_zip_cpu")" 1.05)"
row "2 size: member stream vs .gz file" "$stored_text B (+$((archive_text - stored_text)) B registry, trailer)" \
  "$gz_text B" "$(( stored_text - gz_text )) B more" "<= 0 B" "$(verdict "$stored_text" "$gz_text")"
row "2 size: member stream vs .zip file" "$stored_text B" "$zip_text B" "$(( stored_text - zip_text )) B more" \
  "<= 0 B" "$(verdict "$stored_text" "$zip_text")"
row "3 extract it vs gzip -dc to a file" "${x_ord_cpu} s (${x_ord_wall} s)" "${x_gz_cpu} s (${x_gz_wall} s)" \
  "$(ratio "$x_ord_cpu" "$x_gz_cpu") ($(ratio "$x_ord_wall" "$x_gz_wall"))" "<= 1.05" \
  "$(verdict "$(ratio "$x_ord_cpu" "$x_gz_cpu")" 1.05)"
row "3 extract it vs unzip" "${x_ord_cpu} s (${x_ord_wall} s)" "${x_zip_cpu} s (${x_zip_wall} s)" \
  "$(ratio "$x_ord_cpu" "$x_zip_cpu") ($(ratio "$x_ord_wall" "$x_zip_wall"))" "<= 1.05" \
  "$(verdict "$(ratio "$x_ord_cpu" "$x_zip_cpu")" 1.05)"
row "4 add 64 MiB random vs gzip -9 (stored plain: $([[ $random_stored_flag == 1 ]] && echo yes || echo NO))" \
  "${r_ord_cpu} s (${r_ord_wall} s)" "${r_gz_cpu} s (${r_gz_wall} s)" \
  "$(ratio "$r_ord_cpu" "$r_gz_cpu") ($(ratio "$r_ord_wall" "$r_gz_wall"))" "<= 1.1" \
  "$( [[ $random_stored_flag == 1 ]] && verdict "$(ratio "$r_ord_cpu" "$r_gz_cpu")" 1.1 || echo "NOT met")"
row "5 peak RSS, add 512 MiB member (fcFastest)" "$(mib "$add_rss") MiB" "baseline $(mib "$base_rss") MiB" \
  "$(signed_mib $((add_rss - base_rss))) MiB" "<= +64 MiB" "$(verdict $((add_rss - base_rss)) 65536)"
row "5 peak RSS, extract it ($((big_size >> 20)) MiB)" "$(mib "$ext_rss") MiB" "baseline $(mib "$base_rss") MiB" \
  "$(signed_mib $((ext_rss - base_rss))) MiB" "<= +64 MiB" "$(verdict $((ext_rss - base_rss)) 65536)"
row "6 apply (save + load), 1000 tasks, vs zlib -9 floor" "${apply_cpu} ms (${apply_real} ms)" \
  "${floor_cpu} ms (${floor_real} ms)" "$(ratio "$apply_cpu" "$floor_cpu") ($(ratio "$apply_real" "$floor_real"))" \
  "<= 1.5" "$(verdict "$(ratio "$apply_cpu" "$floor_cpu")" 1.5)"
if [[ -n $dfloor_cpu ]]; then
  row "6 apply (save + load), 1000 tasks, vs libdeflate -9 floor" "${apply_cpu} ms (${apply_real} ms)" \
    "${dfloor_cpu} ms (${dfloor_real} ms)" "$(ratio "$apply_cpu" "$dfloor_cpu") ($(ratio "$apply_real" "$dfloor_real"))" \
    "<= 1.15" "$(verdict "$(ratio "$apply_cpu" "$dfloor_cpu")" 1.15)"
fi
# One row a format and direction: moving the tasks in or out of a file costs no more than one apply.
format_names=(csv json todotxt ics taskwarrior)
for f in "${!format_names[@]}"; do
  for dir in Export Import; do
    fmt_cpu="$(gbench "BM_${dir}1000/format:${f}_median" "$work/formats.json" cpu_time)"
    row "6 ${dir,,} 1000 tasks, ${format_names[$f]}, vs one apply" "${fmt_cpu} ms" "${apply_cpu} ms" \
      "$(ratio "$fmt_cpu" "$apply_cpu")" "<= 1" "$(verdict "$(ratio "$fmt_cpu" "$apply_cpu")" 1)"
  done
done
row "6 merge of a copy (1000 tasks each, with base) vs an apply that writes" "${merge_cpu} ms (${merge_real} ms)" \
  "${write_cpu} ms (${write_real} ms)" "$(ratio "$merge_cpu" "$write_cpu") ($(ratio "$merge_real" "$write_real"))" \
  "<= 2" "$(verdict "$(ratio "$merge_cpu" "$write_cpu")" 2)"
row "6 the save's replace of 368,000 bytes: FastDeflate vs zlib" "${replace_fast} ms" "${replace_zlib} ms" \
  "$(ratio "$replace_fast" "$replace_zlib")" "decides" "$(verdict "$(ratio "$replace_fast" "$replace_zlib")" 1 | sed 's/NOT met/zlib faster/;s/met/faster/')"
if ((window)); then
  wb() { gbench "$1_median" "$work/window.json" cpu_time; }
  row "7 process start, empty database, vs empty Qt program" "${start0_cpu} ms (${start0_wall} ms)" \
    "${empty_cpu} ms (${empty_wall} ms)" "$(ratio "$start0_cpu" "$empty_cpu") ($(ratio "$start0_wall" "$empty_wall"))" "report" "-"
  row "7 process start, 1000 tasks ($(cut -d' ' -f2 "$work/probe.out") listed)" "${start1000_cpu} ms (${start1000_wall} ms)" \
    "${empty_cpu} ms (${empty_wall} ms)" "$(ratio "$start1000_cpu" "$empty_cpu") ($(ratio "$start1000_wall" "$empty_wall"))" "report" "-"
  refill="$(wb BM_RefillTaskList/items:1000)"; bare="$(wb BM_RefillBareTreeWidget/items:1000)"
  row "7 refill lstText with 1000 items vs a bare QTreeWidget" "${refill} ms" "${bare} ms" \
    "$(ratio "$refill" "$bare")" "<= 1.5" "$(verdict "$(ratio "$refill" "$bare")" 1.5)"
  row "7 process start, 1000 tasks, vs empty Qt program (goal)" "${start1000_cpu} ms" "${empty_cpu} ms" \
    "$(ratio "$start1000_cpu" "$empty_cpu")" "<= 2.5" "$(verdict "$(ratio "$start1000_cpu" "$empty_cpu")" 2.5)"
  if grep -q BM_LibdeflateLevel9Floor "$work/window.json"; then
    wapply="$(wb BM_WindowApplyOnFullDatabase)"; dfloor="$(wb BM_LibdeflateLevel9Floor)"
    row "7 Применить in the window, full database, vs libdeflate -9 floor" "${wapply} ms" "${dfloor} ms" \
      "$(ratio "$wapply" "$dfloor")" "<= 1.5" "$(verdict "$(ratio "$wapply" "$dfloor")" 1.5)"
  fi
  row "7 refill lstText with 1000 items (in process)" "$(wb BM_RefillTaskList/items:1000) ms" \
    "${empty_cpu} ms (empty start)" "$(ratio "$(wb BM_RefillTaskList/items:1000)" "$empty_cpu")" "report" "-"
  row "7 open a program of 1000 tasks, window shown (load + refill)" "$(wb BM_OpenProgramTasks/tasks:1000/bar:1) ms" \
    "${empty_cpu} ms (empty start)" "$(ratio "$(wb BM_OpenProgramTasks/tasks:1000/bar:1)" "$empty_cpu")" "report" "-"
  row "7 the same with the progress bar hidden" "$(wb BM_OpenProgramTasks/tasks:1000/bar:0) ms" \
    "${empty_cpu} ms (empty start)" "$(ratio "$(wb BM_OpenProgramTasks/tasks:1000/bar:0)" "$empty_cpu")" "report" "-"
  # Growth: the cost per task beyond the empty start, at 250, 500 and 1000 tasks; flat means linear.
  per_task() {
    local base
    base="$(wb "$1/tasks:0/distinct:0")"
    for n in 250 500 1000; do
      awk -v t="$(wb "$1/tasks:$n/distinct:$2")" -v b="$base" -v n="$n" 'BEGIN { printf "%s %.1f us  ", n, (t - b) * 1000 / n }'
    done
  }
  per_open() {
    for n in 250 500 1000; do
      awk -v t="$(wb "BM_OpenProgramTasks/tasks:$n/bar:$1")" -v n="$n" 'BEGIN { printf "%s %.1f us  ", n, t * 1000 / n }'
    done
  }
  per_refill() {
    for n in 250 500 1000; do
      awk -v t="$(wb "BM_RefillTaskList/items:$n")" -v n="$n" 'BEGIN { printf "%s %.1f us  ", n, t * 1000 / n }'
    done
  }
  grows() {
    set -- $1
    awk -v a="$2" -v b="$8" 'BEGIN { print (b <= a * 1.5) ? "linear" : "GROWS faster" }'
  }
  s5="$(per_task BM_StartUp 0)"; sd="$(per_task BM_StartUp 1)"; op="$(per_open 1)"; oh="$(per_open 0)"; rf="$(per_refill)"
  row "7 start-up CPU per task (5 programs)" "$s5" "" "" "flat" "$(grows "$s5")"
  row "7 start-up CPU per task (a program per task)" "$sd" "" "" "flat" "$(grows "$sd")"
  row "7 open a program, CPU per task, window shown" "$op" "" "" "flat" "$(grows "$op")"
  row "7 the same, progress bar hidden" "$oh" "" "" "flat" "$(grows "$oh")"
  row "7 refill lstText, CPU per item" "$rf" "" "" "flat" "$(grows "$rf")"
fi
if ((caldav)); then
  row "8 sync of 1000 tasks, nothing changed, vs one read of the list (wall)" "${sync_real} ms, ${sync_requests} request(s)" \
    "${read_real} ms" "$(ratio "$sync_real" "$read_real")" "1 request" \
    "$(awk -v r="$sync_requests" 'BEGIN { print (r != "" && r <= 1) ? "met" : "MISSED" }')"
fi
