#!/usr/bin/env bash
# Speed and memory of the program on a long report, against CUPS's own text
# filter on the same report in the same run (the machine is shared: compare
# ratios, not seconds). Builds Release with the benchmarks in build-bench.
#   bash bench/run.sh [PAGES]
source "$(dirname "$0")/preamble.sh"
PAGES=${1:-2000}
bench_build --bench

bench_workdir
export QT_QPA_PLATFORM=offscreen
python3 ../shared/bench/gen_report.py "$PAGES" > "$work/report.txt"
python3 ../shared/bench/gen_report.py $((PAGES / 10)) > "$work/short.txt"
echo "report: $PAGES pages, $(stat -c %s "$work/report.txt") bytes"

echo "== preview"
"$BUILD/lumo_preview_bench" "$work/report.txt"

echo "== batch print into \"Lumo PDF\" (seconds, peak memory in KiB)"
measure() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }
read -r lumo_s lumo_kb < <(cd "$work" && measure "$OLDPWD/$BUILD/lumo" /pt report.txt "Lumo PDF" 1 P)
read -r short_s short_kb < <(cd "$work" && measure "$OLDPWD/$BUILD/lumo" /pt short.txt "Lumo PDF" 1 P)
pdf_pages=$(pdfinfo "$work/report.txt.pdf" | awk '/^Pages:/ {print $2}')
read -r peer_s peer_kb < <(measure /usr/lib/cups/filter/texttopdf 1 bench report 1 "" "$work/report.txt")
echo "lumo:       $lumo_s s, $pdf_pages pages, $(awk -v p="$pdf_pages" -v s="$lumo_s" 'BEGIN {printf "%.0f", p / s}') pages/s, peak $lumo_kb KiB"
echo "lumo 1/10:  $short_s s, peak $short_kb KiB (memory flat in pages: compare with the line above)"
echo "texttopdf:  $peer_s s, peak $peer_kb KiB"
echo "ratio lumo / texttopdf: $(awk -v a="$lumo_s" -v b="$peer_s" 'BEGIN {printf "%.1f", a / b}')"
