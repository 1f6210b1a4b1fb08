#!/usr/bin/env bash
# Lumo's batch printing against its peers, in one run and alternating so
# that the shared machine's noise falls on all alike: lumo /pt into
# "Lumo PDF", Lumo's filter lumotopdf as the print server runs it, enscript
# to PostScript, CUPS's texttopdf to PDF, on the same reports. Prints wall
# time (best of ROUNDS), peak memory and output bytes side by side, with
# ratios. Builds Release in build-bench.
#   bash bench/compare.sh [ROUNDS]
source "$(dirname "$0")/preamble.sh"
ROUNDS=${1:-5}
bench_packages enscript cups-filters time
bench_build lumo lumotopdf
LUMO="$PWD/$BUILD/lumo"
FILTER="$PWD/$BUILD/lumotopdf"
TEXTTOPDF=/usr/lib/cups/filter/texttopdf

bench_workdir
mkdir -p "$HOME"
gen() { python3 ../shared/bench/gen_report.py "$@"; }
gen 1 > "$work/r1.txt"
gen 200 > "$work/r200.txt"
gen 2000 > "$work/r2000.txt"
gen 20000 > "$work/r20000.txt"
gen 2000 132 97 > "$work/r2000full.txt"

# One run: "seconds peak-KiB output-bytes", the time to the millisecond.
measure() { # out-file command...
  local out=$1; shift
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time" "$@" > "$work/stdout" 2>/dev/null || true
  t1=$(date +%s%N)
  local size=0
  [ -f "$out" ] && size=$(stat -c %s "$out")
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }') $(cat "$work/time") $size"
}
run_lumo() { (cd "$work" && rm -f "$1.pdf" && measure "$work/$1.pdf" "$LUMO" /pt "$1" "Lumo PDF" 1 P); }
run_filter() { measure "$work/stdout" "$FILTER" 1 bench bench 1 "" "$work/$1"; }
run_enscript() { measure "$work/out.ps" enscript -q -B -p "$work/out.ps" "$work/$1"; }
run_texttopdf() { measure "$work/stdout" "$TEXTTOPDF" 1 bench bench 1 "" "$work/$1"; }

best() { sort -n -k1,1 | head -1; }

printf '%-14s | %-26s | %-26s | %-26s | %-26s | %s\n' report "lumo (s, KiB, bytes)" "lumotopdf" "enscript" "texttopdf" \
  "lumo/enscript, lumotopdf/enscript, lumo/texttopdf (time), lumo/texttopdf (bytes)"
for report in r1.txt r200.txt r2000.txt r20000.txt r2000full.txt; do
  : > "$work/lumo.runs"; : > "$work/filter.runs"; : > "$work/ens.runs"; : > "$work/t2p.runs"
  for ((i = 0; i < ROUNDS; i++)); do
    run_lumo "$report" >> "$work/lumo.runs"
    run_filter "$report" >> "$work/filter.runs"
    run_enscript "$report" >> "$work/ens.runs"
    run_texttopdf "$report" >> "$work/t2p.runs"
  done
  read -r ls lm lb < <(best < "$work/lumo.runs")
  read -r fs fm fb < <(best < "$work/filter.runs")
  read -r es em eb < <(best < "$work/ens.runs")
  read -r ts tm tb < <(best < "$work/t2p.runs")
  ratios=$(awk -v l="$ls" -v f="$fs" -v e="$es" -v t="$ts" -v lb="$lb" -v tb="$tb" \
    'BEGIN { printf "%.2f, %.2f, %.2f, %.3f", (e > 0 ? l / e : 0), (e > 0 ? f / e : 0), (t > 0 ? l / t : 0), (tb > 0 ? lb / tb : 0) }')
  printf '%-14s | %5s %8s %11s | %5s %8s %11s | %5s %8s %11s | %5s %8s %11s | %s\n' "$report" "$ls" "$lm" "$lb" \
    "$fs" "$fm" "$fb" "$es" "$em" "$eb" "$ts" "$tm" "$tb" "$ratios"
done
