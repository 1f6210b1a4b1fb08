#!/usr/bin/env bash
# What a one-page job costs before any page is drawn: wall time (best of
# ROUNDS) and peak memory of `lumo /pt` into "Lumo PDF" and of the filter
# lumotopdf as cupsd runs it, beside CUPS's texttopdf on the same page, with
# the shared libraries each binary loads and how many of them are Qt's.
# Builds Release in build-bench.
#   bash bench/startup.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-10}
BUILD=build-bench
need=()
for p in cups-filters time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target lumo lumotopdf >/dev/null
LUMO="$PWD/$BUILD/lumo"
FILTER="$PWD/$BUILD/lumotopdf"
TEXTTOPDF=/usr/lib/cups/filter/texttopdf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" CUPS_SERVER="$work/no-server.sock"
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
