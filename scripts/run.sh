#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds lumo (Release) and prints the
# example report with its form bitmap on the built-in "Lumo PDF" printer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD=build-release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_WERROR=ON -DLUMO_TESTS=OFF
cmake --build "$BUILD"

# Print-to names the printer: the job goes to "Lumo PDF" whatever the
# machine's default printer is. The two words after it are read as the
# copies and orientation words.
cd examples
rm -f bolla.txt.pdf
"../$BUILD/lumo" /pt bolla.txt "Lumo PDF" 1 P couriernew b n 1006 form.bmp 0 0 2100 2970
echo "Printed: $(pwd)/bolla.txt.pdf"
