#!/usr/bin/env bash
# Fuzzing Lumo with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh TARGET SECONDS [LIBFUZZER FLAGS...]
#       builds build-fuzz if needed and runs TARGET (fuzz_dib, fuzz_pagereader,
#       fuzz_options, fuzz_job, fuzz_printer; "dib" is enough) for SECONDS
#   scripts/fuzz.sh smoke
#       runs every target for FUZZ_SMOKE_SECONDS (30) seconds, as CI does
#   scripts/fuzz.sh valgrind
#       builds the bitmap target as a plain program (gcc, no sanitizer) in
#       build-fuzz-replay and runs the bitmap corpus (the committed one, the
#       BMP Suite in ../shared/testdata and what fuzzing found, when there)
#       under valgrind
#
# A target starts from a writable copy of its committed corpus (fuzz/corpus/
# TARGET) in build-fuzz/fuzz-work/TARGET/corpus, where the inputs it finds go
# and stay for the next run; the committed corpus and the BMP Suite are only
# read. Findings (crash-*, leak-*, timeout-*, oom-*) go to
# build-fuzz/fuzz-work/TARGET/findings; each is named in the output with the
# target's report on it, and makes the script exit non-zero. fuzz_printer
# runs against a private cupsd that the script starts and stops
# (scripts/cups-test-server.sh; root only).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

BUILD=build-fuzz
REPLAY_BUILD=build-fuzz-replay
TARGETS=(fuzz_dib fuzz_pagereader fuzz_options fuzz_job fuzz_printer)
BMP_SUITE="$ROOT/../shared/testdata/bmpsuite"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

usage() {
  sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

target_name() {
  case "$1" in
    fuzz_*) echo "$1" ;;
    *) echo "fuzz_$1" ;;
  esac
}

build_fuzz() {
  local targets=("$@")
  if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is needed (bash scripts/setup.sh --tests installs it)" >&2
    exit 1
  fi
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLUMO_FUZZ=ON -DLUMO_TESTS=OFF >/dev/null
  fi
  cmake --build "$BUILD" -j2 --target "${targets[@]}"
}

# The dictionary of a target, made in its work folder.
dictionary() {
  local target=$1 work=$2
  case "$target" in
    fuzz_pagereader) echo "$ROOT/fuzz/text.dict" ;;
    fuzz_options) echo "$ROOT/fuzz/options.dict" ;;
    fuzz_job)
      cat "$ROOT/fuzz/options.dict" "$ROOT/fuzz/text.dict" >"$work/job.dict"
      echo "$work/job.dict"
      ;;
    fuzz_printer) echo "$ROOT/fuzz/printer.dict" ;;
    *) echo "" ;;
  esac
}

# The longest input worth making for a target.
max_len() {
  case "$1" in
    fuzz_dib) echo 65536 ;;
    fuzz_pagereader) echo 40000 ;;
    fuzz_options) echo 4096 ;;
    fuzz_job) echo 8192 ;;
    fuzz_printer) echo 2048 ;;
  esac
}

CUPSD_DIR=""
stop_cupsd() {
  if [ -n "$CUPSD_DIR" ]; then
    bash scripts/cups-test-server.sh stop "$CUPSD_DIR" || true
    CUPSD_DIR=""
  fi
}
trap stop_cupsd EXIT

start_cupsd() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "fuzz.sh: fuzz_printer needs a private cupsd, which only root can start" >&2
    return 1
  fi
  CUPSD_DIR="/tmp/lumo-fuzz-cupsd-$(echo "$ROOT" | md5sum | cut -c1-12)"
  bash scripts/cups-test-server.sh start "$CUPSD_DIR" >/dev/null
}

# Runs one target; prints its summary line into $SUMMARY and returns non-zero
# on a finding.
run_target() {
  local target=$1 seconds=$2
  shift 2
  local work="$ROOT/$BUILD/fuzz-work/$target"
  local corpus="$work/corpus" findings="$work/findings" log="$work/last-run.log"
  mkdir -p "$corpus" "$findings"
  # The committed seeds, copied: libFuzzer writes into its first folder.
  cp -n "$ROOT/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
  local extra=()
  if [ "$target" = fuzz_dib ]; then
    for d in "$BMP_SUITE/g" "$BMP_SUITE/q"; do
      [ -d "$d" ] && extra+=("$d")
    done
  fi
  local dict
  dict=$(dictionary "$target" "$work")
  local flags=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -max_len="$(max_len "$target")"
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "$dict" ] && flags+=(-dict="$dict")

  local envs=()
  if [ "$target" = fuzz_printer ]; then
    start_cupsd || return 1
    mapfile -t envs < <(bash scripts/cups-test-server.sh env "$CUPSD_DIR")
  fi
  # The targets' own files, in memory when possible; gone after the run even
  # when a finding ended it.
  local tmp
  tmp=$(mktemp -d /dev/shm/lumo-fuzz-run-XXXXXX 2>/dev/null || mktemp -d)
  export LUMO_FUZZ_TMPDIR="$tmp"
  local before
  before=$(ls "$findings" | sort)
  echo "== $target for ${seconds}s (corpus $corpus${extra[*]:+, read-only ${extra[*]}})"
  local status=0
  env "${envs[@]}" "$BUILD/fuzz/$target" "${flags[@]}" "$@" "$corpus" "${extra[@]}" >"$log" 2>&1 || status=$?

  # Executions, coverage and corpus from libFuzzer's last status line.
  local last runs cov ft corp rate
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  runs=$(echo "$last" | sed -nE 's/^#([0-9]+).*/\1/p')
  cov=$(echo "$last" | sed -nE 's/.* cov: ([0-9]+).*/\1/p')
  ft=$(echo "$last" | sed -nE 's/.* ft: ([0-9]+).*/\1/p')
  corp=$(echo "$last" | sed -nE 's/.* corp: ([^ ]+).*/\1/p')
  rate=$(grep -E '^stat::average_exec_per_sec' "$log" | awk '{print $2}' || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || echo "$runs")

  local new=()
  mapfile -t new < <(comm -13 <(echo "$before") <(ls "$findings" | sort) | grep -v '^$' || true)
  if [ "$status" -ne 0 ] || [ ${#new[@]} -gt 0 ]; then
    echo "!! $target: FINDING (libFuzzer exit $status)"
    grep -E 'ERROR: |SUMMARY: |invariant broken|Test unit written|runtime error' "$log" | head -20 || true
    for f in "${new[@]}"; do
      [ -n "$f" ] || continue
      echo "   input: $findings/$f"
      echo "   --- the target on it, with its own messages:"
      env "${envs[@]}" "$BUILD/fuzz/$target" -runs=1 "$findings/$f" 2>&1 | grep -vE '^INFO:|^\*\*\*|^$' |
        grep -vE '^    #[0-9]+ 0x[0-9a-f]+ in (fuzzer::|main |__libc|_start)' | head -60 || true
    done
    echo "   full log: $log"
    stop_cupsd
    rm -rf "$tmp"
    SUMMARY+=("$(printf '%-16s %12s execs %8s/s  cov %-6s ft %-7s corpus %-10s FINDING: %s' "$target" \
      "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "${new[*]:-libFuzzer exit $status}")")
    return 1
  fi
  stop_cupsd
  rm -rf "$tmp"
  SUMMARY+=("$(printf '%-16s %12s execs %8s/s  cov %-6s ft %-7s corpus %-10s no findings' "$target" \
    "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}")")
  return 0
}

print_summary() {
  echo
  echo "target           executions      rate  coverage and corpus"
  printf '%s\n' "${SUMMARY[@]}"
}

run_valgrind() {
  if ! command -v valgrind >/dev/null; then
    echo "fuzz.sh: valgrind is needed (bash scripts/setup.sh --tests installs it)" >&2
    exit 1
  fi
  if [ ! -f "$REPLAY_BUILD/CMakeCache.txt" ]; then
    CC=gcc CXX=g++ cmake -S . -B "$REPLAY_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLUMO_FUZZ_REPLAY=ON -DLUMO_TESTS=OFF >/dev/null
  fi
  cmake --build "$REPLAY_BUILD" -j2 --target fuzz_dib
  local inputs=("$ROOT/fuzz/corpus/fuzz_dib")
  for d in "$BMP_SUITE/g" "$BMP_SUITE/q" "$ROOT/$BUILD/fuzz-work/fuzz_dib/corpus"; do
    [ -d "$d" ] && inputs+=("$d")
  done
  echo "== fuzz_dib under valgrind: ${inputs[*]}"
  local log="$ROOT/$REPLAY_BUILD/valgrind.log"
  if valgrind --error-exitcode=1 --leak-check=no --track-origins=yes --num-callers=30 \
    --suppressions="$ROOT/fuzz/valgrind.supp" --log-file="$log" \
    "$REPLAY_BUILD/fuzz/fuzz_dib" "${inputs[@]}" 2>"$REPLAY_BUILD/valgrind-run.log"; then
    echo "valgrind: no errors ($(grep -c '^Running:' "$REPLAY_BUILD/valgrind-run.log") inputs; log $log)"
  else
    echo "!! valgrind found errors; the input running when each appeared is the last 'Running:' before it"
    grep -E '^==[0-9]+== (ERROR SUMMARY|[A-Z].*(uninitialised|Invalid|jump))' "$log" | head -20
    tail -3 "$REPLAY_BUILD/valgrind-run.log"
    echo "   full log: $log"
    exit 1
  fi
}

[ $# -ge 1 ] || usage
SUMMARY=()
case "$1" in
  smoke)
    seconds=${FUZZ_SMOKE_SECONDS:-30}
    build_fuzz "${TARGETS[@]}"
    failed=0
    for t in "${TARGETS[@]}"; do
      run_target "$t" "$seconds" || failed=1
    done
    print_summary
    exit $failed
    ;;
  valgrind)
    run_valgrind
    ;;
  -h | --help | help)
    usage
    ;;
  *)
    [ $# -ge 2 ] || usage
    target=$(target_name "$1")
    seconds=$2
    shift 2
    printf '%s\n' "${TARGETS[@]}" | grep -qx "$target" || {
      echo "fuzz.sh: no target $target (${TARGETS[*]})" >&2
      exit 2
    }
    build_fuzz "$target"
    failed=0
    run_target "$target" "$seconds" "$@" || failed=1
    print_summary
    exit $failed
    ;;
esac
