#!/usr/bin/env bash
# What a one-page job costs before any page is drawn: wall time (best of
# ROUNDS) and peak memory of `lumo /pt` into "Lumo PDF" and of the filter
# lumotopdf as cupsd runs it, beside CUPS's texttopdf on the same page, with
# the shared libraries each binary loads and how many of them are Qt's.
# Builds Release in build-bench.
#   bash bench/startup.sh [ROUNDS]
source "$(dirname "$0")/preamble.sh"
ROUNDS=${1:-10}
bench_packages cups-filters time
bench_build lumo lumotopdf
LUMO="$PWD/$BUILD/lumo"
FILTER="$PWD/$BUILD/lumotopdf"
TEXTTOPDF=/usr/lib/cups/filter/texttopdf

bench_workdir
mkdir -p "$HOME" "$work/forms"
export LUMO_FORMS_DIR="$work/forms"
python3 ../shared/bench/gen_report.py 1 > "$work/r1.txt"

# One run: "seconds peak-KiB", the time to the millisecond.
measure() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time" "$@" > "$work/stdout" 2>/dev/null || true
  t1=$(date +%s%N)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(cat "$work/time")"
}
run_lumo() { (cd "$work" && rm -f r1.txt.pdf && measure "$LUMO" /pt r1.txt "Lumo PDF" 1 P); }
run_filter() { measure "$FILTER" 1 bench bench 1 "" "$work/r1.txt"; }
run_texttopdf() { measure "$TEXTTOPDF" 1 bench bench 1 "" "$work/r1.txt"; }

# Libraries a binary loads: all of them, and Qt's.
libraries() { ldd "$1" | awk 'NF > 1 { n++ } /libQt/ { q++ } END { printf "%d %d\n", n, q + 0 }'; }

printf '%-22s | %8s | %9s | %9s | %s\n' "one page" "best s" "peak KiB" "libraries" "of them Qt"
for name in lumo filter texttopdf; do
  : > "$work/$name.runs"
done
for ((i = 0; i < ROUNDS; i++)); do
  run_lumo >> "$work/lumo.runs"
  run_filter >> "$work/filter.runs"
  run_texttopdf >> "$work/texttopdf.runs"
done
for row in "lumo /pt|lumo|$LUMO" "lumotopdf|filter|$FILTER" "texttopdf|texttopdf|$TEXTTOPDF"; do
  IFS='|' read -r label name binary <<< "$row"
  read -r secs peak < <(sort -n -k1,1 "$work/$name.runs" | head -1)
  read -r libs qt < <(libraries "$binary")
  printf '%-22s | %8s | %9s | %9s | %s\n' "$label" "$secs" "$peak" "$libs" "$qt"
done
