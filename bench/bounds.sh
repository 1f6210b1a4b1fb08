#!/usr/bin/env bash
# The PDF writer at its bounds: reports of blank pages (form feeds) with
# their copies made in the PDF, up to the million pages one PDF holds,
# copies included. For each, the writer alone (lumo_pdfwriter_bench
# --blank, its bytes only counted) says its time, bytes and peak memory;
# from them, the memory held per page of the first copy and per page of a
# further copy. Then the filter lumotopdf as the print server runs it: a
# job at the limit, the job of 20,000 form feeds with 9999 copies (refused
# at its 101st page), and that job at the limit cancelled (SIGTERM) while
# its copies are written. Builds Release with the benchmarks in build-bench.
#   bash bench/bounds.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'install ok installed' ||
  { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q libbenchmark-dev; }
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_BENCH=ON -DLUMO_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target lumo_pdfwriter_bench lumotopdf >/dev/null
WRITER="$PWD/$BUILD/lumo_pdfwriter_bench"
FILTER="$PWD/$BUILD/lumotopdf"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" CUPS_SERVER="$work/no-server.sock"
export CUPS_SERVERROOT="$work/server"
mkdir -p "$HOME" "$CUPS_SERVERROOT"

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

echo "== the filter lumotopdf"
# Two form feeds in a row are one blank page: 200 of them are 100 pages.
printf '\f%.0s' $(seq 200) > "$work/ff200.txt"
printf '\f%.0s' $(seq 20000) > "$work/ff20000.txt"
# "wall-seconds peak-KiB exit-status output-bytes" of one run.
measure() {
  local rc=0
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out.pdf" 2> "$work/err" || rc=$?
  echo "$(tail -1 "$work/time") $rc $(stat -c %s "$work/out.pdf")"
}
frow() { printf '%-36s | %6s | %8s | %4s | %12s | %s\n' "$@"; }
frow job "wall s" "peak KiB" exit "output bytes" "last line"
read -r s kb rc bytes < <(measure "$FILTER" 1 bench bench 9999 '' "$work/ff200.txt")
frow "100 blank pages x 9999 copies" "$s" "$kb" "$rc" "$bytes" "$(grep -v '^PAGE:' "$work/err" | tail -1)"
read -r s kb rc bytes < <(measure "$FILTER" 1 bench bench 9999 '' "$work/ff20000.txt")
frow "20,000 form feeds (10,000 pages) x 9999" "$s" "$kb" "$rc" "$bytes" "$(grep -v '^PAGE:' "$work/err" | tail -1)"

# Cancelled once 5 MB of its copies are out: the time from SIGTERM to its end.
"$FILTER" 1 bench bench 9999 '' "$work/ff200.txt" > "$work/out.pdf" 2> "$work/err" &
pid=$!
while kill -0 "$pid" 2>/dev/null && [ "$(stat -c %s "$work/out.pdf")" -lt 5000000 ]; do sleep 0.005; done
start=$(date +%s.%N)
kill -TERM "$pid" 2>/dev/null || true
rc=0
wait "$pid" || rc=$?
end=$(date +%s.%N)
frow "the same at the limit, SIGTERM" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')" "" "$rc" \
  "$(stat -c %s "$work/out.pdf")" "(seconds from the signal to the end; 143: died of SIGTERM)"
