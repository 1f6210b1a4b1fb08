#!/usr/bin/env bash
# The PDF writer at its bounds: reports of blank pages (form feeds) with
# their copies made in the PDF, up to the million pages one PDF holds,
# copies included. For each, the writer alone (lumo_pdfwriter_bench
# --blank, its bytes only counted) says its time, bytes and peak memory;
# from them, the memory held per page of the first copy and per page of a
# further copy. Then the filter lumotopdf as the print server runs it, on
# hostile jobs: copies words that are negative or would wrap, a job at the
# limit, 20,000 form feeds with a copies word of 9999 (refused at its 101st
# page; also under a 2 GB address-space limit), the same with the job's own
# 9999 copies (made after the filter), /dev/zero and a FIFO as the job's
# file, a PPD of 274,000 sheet names, and a job at the limit cancelled
# (SIGTERM) while its copies are written: time, peak memory, exit status and
# bytes written of each. Builds Release with the benchmarks in build-bench.
#   bash bench/bounds.sh
source "$(dirname "$0")/preamble.sh"
bench_build --bench lumo_pdfwriter_bench lumotopdf
WRITER="$PWD/$BUILD/lumo_pdfwriter_bench"
FILTER="$PWD/$BUILD/lumotopdf"

bench_workdir
export CUPS_SERVERROOT="$work/server"
mkdir -p "$CUPS_SERVERROOT"

echo "== the writer alone: blank pages x copies"
declare -A peak
row() { printf '%9s | %8s | %12s | %9s | %12s | %8s | %s\n' "$@"; }
row pages copies "pages ended" "time ms" bytes "peak KiB" result
for run in 1x1 100x1 10000x1 100000x1 1000000x1 100x9999 1000x1000 1x1000000 1000001x1 20000x9999; do
  pages=${run%x*}
  copies=${run#*x}
  line=$("$WRITER" --blank="$pages" --copies="$copies" || true)
  # "P pages x C copies: E pages ended, T ms, B bytes, peak K KiB[ FAILED]"
  read -r ended ms bytes kb < <(sed -E 's/.*: ([0-9]+) pages ended, ([0-9.]+) ms, ([0-9]+) bytes, peak ([0-9]+) KiB.*/\1 \2 \3 \4/' <<<"$line")
  result=written
  [[ $line == *FAILED ]] && result="refused at page $((ended + 1))"
  peak[$run]=$kb
  row "$pages" "$copies" "$ended" "$ms" "$bytes" "$kb" "$result"
done
awk -v a="${peak[1000000x1]}" -v b="${peak[1x1]}" \
  'BEGIN { printf "held per page of the first copy: %.1f bytes (1,000,000 pages against 1)\n", (a - b) * 1024 / 999999 }'
awk -v a="${peak[100x9999]}" -v b="${peak[100x1]}" \
  'BEGIN { printf "held per page of a further copy: %.2f bytes (100 pages x 9999 copies against 1 copy)\n", (a - b) * 1024 / (100 * 9998) }'

echo "== the filter lumotopdf: hostile jobs, as the print server runs it"
# Two form feeds in a row are one blank page: 200 of them are 100 pages.
printf '\f%.0s' $(seq 200) > "$work/ff200.txt"
printf '\f%.0s' $(seq 20000) > "$work/ff20000.txt"
printf 'PRIMA PAGINA\r\n\fSECONDA PAGINA\r\n' > "$work/report.txt"
mkfifo "$work/fifo"
# A PPD of as many sheet names as its 8 MiB bound holds.
python3 - "$work/huge.ppd" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write('*PPD-Adobe: "4.3"\n*DefaultPageSize: S0\n')
    n, size = 0, 0
    while size < (8 << 20) - 64:
        line = '*PageSize S%d: ""\n' % n
        f.write(line)
        size += len(line)
        n += 1
PY
# "wall-seconds peak-KiB exit-status output-bytes" of one run; PPD and the
# address-space limit (KiB, "unlimited") from the caller.
measure() {
  local rc=0
  /usr/bin/time -f "%e %M" -o "$work/time" prlimit --as="${AS_LIMIT:-unlimited}" -- "$@" \
    > "$work/out.pdf" 2> "$work/err" || rc=$?
  echo "$(tail -1 "$work/time") $rc $(stat -c %s "$work/out.pdf")"
}
frow() { printf '%-44s | %6s | %8s | %4s | %12s | %s\n' "$@"; }
frow job "wall s" "peak KiB" exit "output bytes" "last line"
# name | copies | options | file | PPD | address-space limit (bytes)
while IFS='|' read -r name copies options file ppd limit; do
  read -r s kb rc bytes < <(PPD="$ppd" AS_LIMIT="$limit" measure "$FILTER" 1 bench bench "$copies" "$options" "$file")
  frow "$name" "$s" "$kb" "$rc" "$bytes" "$(grep -v '^PAGE:' "$work/err" | tail -1 | cut -c1-110)"
done <<EOF2
copies word -32769 (one copy)|1|lumo-options="-32769 P"|$work/report.txt||unlimited
copies word 4294967297 (no wrap: refused)|1|lumo-options="4294967297 P"|$work/report.txt||unlimited
copies word 99999999999999999999|1|lumo-options="99999999999999999999 P"|$work/report.txt||unlimited
100 blank pages x copies word 9999|1|lumo-options=9999|$work/ff200.txt||unlimited
10,000 blank pages x copies word 9999|1|lumo-options=9999|$work/ff20000.txt||unlimited
the same under a 2 GB address-space limit|1|lumo-options=9999|$work/ff20000.txt||2147483648
10,000 blank pages, lp -n 9999 (made after)|9999||$work/ff20000.txt||unlimited
/dev/zero as the file|1||/dev/zero||unlimited
a FIFO as the file|1||$work/fifo||unlimited
a PPD of 274,000 sheet names|1||$work/report.txt|$work/huge.ppd|unlimited
EOF2

# Cancelled once 5 MB of its copies are out: the time from SIGTERM to its end.
"$FILTER" 1 bench bench 1 lumo-options=9999 "$work/ff200.txt" > "$work/out.pdf" 2> "$work/err" &
pid=$!
while kill -0 "$pid" 2>/dev/null && [ "$(stat -c %s "$work/out.pdf")" -lt 5000000 ]; do sleep 0.005; done
start=$(date +%s.%N)
kill -TERM "$pid" 2>/dev/null || true
rc=0
wait "$pid" || rc=$?
end=$(date +%s.%N)
frow "100 pages x 9999 copies, SIGTERM mid-copies" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')" "" "$rc" \
  "$(stat -c %s "$work/out.pdf")" "(seconds from the signal to the end; 143: died of SIGTERM)"
