#!/usr/bin/env bash
# What the automatic pitch's measure of the whole text costs: the scan of a
# 100 MiB text against the least a pass over the same file costs (read in
# the same blocks, line feeds counted), for a plain report and for one in
# the field's shapes (TABs, backspace overstrike, UTF-8); then the preview's
# first page on a 100 MiB report (the scan comes before it) against the same
# on a report a hundred times shorter. Builds Release with the benchmarks in
# build-bench.
#   bash bench/scan.sh
source "$(dirname "$0")/preamble.sh"
bench_build --bench lumo_reader_bench lumo_preview_bench

bench_workdir
export QT_QPA_PLATFORM=offscreen

echo "== the scan against a plain read of the same 100 MiB (ms, mean of the repetitions)"
"$BUILD/lumo_reader_bench" --benchmark_filter='^(Scan|Read)(Report|Field)100M$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null >"$work/scan.json"
python3 - "$work/scan.json" <<'PY'
import json, sys
mean = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "mean"}
for kind in ("Report", "Field"):
    scan, read = mean[f"Scan{kind}100M"], mean[f"Read{kind}100M"]
    print(f"{kind}: scan {scan:.1f} ms, read {read:.1f} ms, ratio scan / read {scan / read:.2f}, {100 / (scan / 1000):.0f} MiB/s")
PY

echo "== the preview's first page: 100 MiB report against one of 1 MiB"
python3 ../shared/bench/gen_report.py 19000 >"$work/big.txt"
python3 ../shared/bench/gen_report.py 190 >"$work/small.txt"
echo "report: $(stat -c %s "$work/big.txt") bytes against $(stat -c %s "$work/small.txt")"
first() { "$BUILD/lumo_preview_bench" "$1" 1 | awk '/^first page painted/ { print $6 }'; }
big=$(first "$work/big.txt")
small=$(first "$work/small.txt")
echo "first page painted: $big ms on 100 MiB, $small ms on 1 MiB, difference $(awk -v a="$big" -v b="$small" 'BEGIN {printf "%.0f", a - b}') ms"
