#!/usr/bin/env bash
# The link check of the build, on a small build of its own: a library that
# calls into another it does not declare is refused, with the call and both
# libraries named; declared straight or through a third, it passes.
#
#   tests/links/check-links-test.sh SOURCE-DIR [CMAKE]
set -uo pipefail
source_dir=$1
cmake=${2:-cmake}
checker="$source_dir/scripts/check-links.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

mkdir -p "$tree/src"
write() {
  printf '%s\n' "${@:2}" >"$tree/src/$1"
}
# lower calls Upper(), which upper defines (as drawing once called the PDF
# device's maker); its hook into upper is weak, bound only when a program
# holds it, so it is no call across the line. Both call the C library. upper
# also defines a function of the maths library under its own name (as the
# spooler forwards CUPS's calls), which the program tool takes from the
# system's library.
write upper.cpp '#include <cstdio>' 'void Upper() { std::puts("upper"); }' 'extern "C" void Hook() {}' \
  'extern "C" double cbrt(double x) { return x; }'
write tool.cpp 'extern "C" double cbrt(double);' 'int main(int argc, char**) { return static_cast<int>(cbrt(argc)); }'
write middle.cpp 'void Upper();' 'void Middle() { Upper(); }'
write lower.cpp '#include <cstdio>' 'void Upper();' 'extern "C" void Hook() __attribute__((weak));' \
  'void Lower() { if (Hook) Hook(); Upper(); std::puts("lower"); }'
# shellcheck disable=SC2016 # CMake's own variables, for CMake to expand
write CMakeLists.txt 'cmake_minimum_required(VERSION 3.22)' 'project(links CXX)' \
  "include(\"$source_dir/cmake/LinkRules.cmake\")" \
  'add_library(upper STATIC upper.cpp)' \
  'add_library(middle STATIC middle.cpp)' \
  'target_link_libraries(middle PUBLIC upper)' \
  'add_library(lower STATIC lower.cpp)' \
  'target_link_libraries(lower PRIVATE ${LOWER_LINKS})' \
  'add_executable(tool tool.cpp)' \
  'lumo_link_graph("${LUMO_LINK_GRAPH}")'

# What lower declares it links, and what the check must say of it ("" to pass).
cases=(
  "|lower calls Upper(), defined in upper, which lower does not link"
  "upper|"
  "middle|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r links expected <<<"$c"
  if ! out=$("$cmake" -S "$tree/src" -B "$tree/build" -G Ninja "-DLOWER_LINKS=$links" 2>&1 &&
             "$cmake" --build "$tree/build" 2>&1); then
    fail "the tree with lower linking '$links' did not build: $out"
    continue
  fi
  out=$(bash "$checker" "$tree/build/link-graph.txt" 2>&1)
  status=$?
  if [[ -z $expected ]]; then
    [[ $status -eq 0 ]] || fail "lower linking '$links' was refused: $out"
  elif [[ $status -eq 0 ]]; then
    fail "lower linking '$links' passed the check"
  elif [[ $out != *"$expected"* || $out == *Hook* || $out == *tool* ]]; then
    fail "lower linking '$links': the check said '$out', not '$expected'"
  fi
done

[ $failed -eq 0 ] && echo "the call across an undeclared line refused, the declared ones passed"
exit $failed
