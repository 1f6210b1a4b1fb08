#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Lumo with its tests (warnings as
# errors, AddressSanitizer and UndefinedBehaviorSanitizer on) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMO_WERROR=ON -DLUMO_SANITIZE=ON
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j2
