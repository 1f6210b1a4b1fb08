#!/usr/bin/env bash
# Makes docs/preview.png, the README's picture: lumo on the example report,
# started as a user starts it, its window saved on Qt's offscreen platform.
# Needs a build with the tests (scripts/test.sh makes one in build-test).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-test}
mkdir -p docs
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd examples
# A private home and no print server: the preview lays out for "Lumo PDF".
HOME="$home" XDG_CONFIG_HOME="$home/.config" CUPS_SERVER="$home/no-server.sock" \
QT_QPA_PLATFORM="offscreen:configfile=$PWD/../scripts/offscreen-screen.json" LSAN_OPTIONS=detect_leaks=0 \
  "../$BUILD/tests/lumo_screenshot" ../docs/preview.png bolla.txt 1 P couriernew b n 1006 form.bmp 0 0 2100 2970
echo "docs/preview.png"
