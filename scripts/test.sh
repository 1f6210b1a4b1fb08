#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Lumo with its tests (warnings as
# errors, AddressSanitizer and UndefinedBehaviorSanitizer on) and runs them,
# builds and checks the Debian packages of a Release build, then builds the
# fuzz targets and gives each a short run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --tests

BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMO_WERROR=ON -DLUMO_SANITIZE=ON -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j2

# The packages as they are shipped: a Release build for /usr, checked as the
# tests check those of the build above, and by lintian for every hardening
# flag too (fortified calls need the optimiser).
PACKAGE_BUILD=build-package
cmake -S . -B "$PACKAGE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_WERROR=ON -DLUMO_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$PACKAGE_BUILD"
bash scripts/check-package.sh "$PACKAGE_BUILD"

# The fuzz smoke run: every fuzz target (clang, libFuzzer, the sanitizers) for
# about 30 seconds on its corpus; any finding fails the run.
bash scripts/fuzz.sh smoke
