# What every benchmark script does first; sourced, not run.
#   bench_packages PACKAGE...   installs the Debian packages not installed yet
#   bench_build [--bench] TARGET...
#                               builds TARGETs Release in $BUILD (build-bench),
#                               with the benchmark programs when --bench
#   bench_workdir               a scratch folder $work, removed at exit, with a
#                               home of its own and no print server in reach
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD=${BUILD:-build-bench}

bench_packages() {
  local need=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  if [ ${#need[@]} -gt 0 ]; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
  fi
}

bench_build() {
  local options=(-DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF)
  if [ "${1:-}" = --bench ]; then
    shift
    bench_packages libbenchmark-dev
    options+=(-DLUMO_BENCH=ON)
  fi
  cmake -S . -B "$BUILD" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$BUILD" ${1:+--target "$@"} >/dev/null
}

bench_workdir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" CUPS_SERVER="$work/no-server.sock"
  mkdir -p "$HOME"
}
