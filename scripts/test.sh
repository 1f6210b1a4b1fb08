#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Lumo with its tests (warnings as
# errors, AddressSanitizer and UndefinedBehaviorSanitizer on) and runs them,
# then builds the fuzz targets and gives each a short run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMO_WERROR=ON -DLUMO_SANITIZE=ON -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j2

# The fuzz smoke run: every fuzz target (clang, libFuzzer, the sanitizers) for
# about 30 seconds on its corpus; any finding fails the run.
bash scripts/fuzz.sh smoke
