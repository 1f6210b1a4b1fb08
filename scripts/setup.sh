#!/usr/bin/env bash
# Installs the Debian packages that building and running Lumo need; with
# --tests, also those that its tests, packages and fuzz targets need.
#   bash scripts/setup.sh [--tests]
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libcups2-dev libfontconfig-dev libharfbuzz-dev zlib1g-dev
  fontconfig fonts-dejavu-core fonts-liberation2 fonts-urw-base35
)
TEST_PACKAGES=(
  libgtest-dev googletest
  cups cups-client cups-bsd poppler-utils qpdf
  # the tests' printer: CUPS's IPP Everywhere simulator, and the bus it needs
  cups-ipp-utils dbus
  # CUPS's filters that take Lumo's PDF on to PDF, raster and PostScript
  # printers (pdftopdf, gstoraster, pdftops), and Ghostscript, which also
  # reads back what a PostScript printer received
  cups-filters cups-filters-core-drivers ghostscript
  # a face with bitmaps alone, which no PDF can hold: the font fallback's test
  fonts-terminus-otb
  # fuzzing: clang with libFuzzer, qpdf's library for checking PDFs, valgrind
  clang libclang-rt-14-dev libqpdf-dev valgrind
  # the Debian package and its checks
  dpkg-dev desktop-file-utils man-db lintian
  # the window tests on a real display: an X server, a keyboard and mouse for it, xdpyinfo
  xvfb xdotool x11-utils
)
if [ "${1:-}" = --tests ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
