#!/usr/bin/env bash
# Installs a build folder with --prefix, as a user installs into ~/.local
# without root, and checks that every file landed under that prefix and that
# the programs, the filter, the forms folders, the PPD and the man page are
# there. Nothing is written outside OUT_DIR: the install runs with a DESTDIR
# inside it, so a file with an absolute destination shows up at its absolute
# path under OUT_DIR/root, not on the machine.
#
#   scripts/check-install.sh BUILD_DIR OUT_DIR
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
BUILD=$(cd "$1" && pwd)
rm -rf "$2"
mkdir -p "$2"
OUT=$(cd "$2" && pwd)
PREFIX="$OUT/home/.local"
ROOT="$OUT/root"

DESTDIR="$ROOT" cmake --install "$BUILD" --prefix "$PREFIX" >"$OUT/install.log" 2>&1 ||
  { cat "$OUT/install.log" >&2; exit 1; }

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Every file, link and empty folder installed, under the prefix.
count=0
while IFS= read -r -d '' f; do
  count=$((count + 1))
  case "$f" in
    "$ROOT$PREFIX"/*) ;;
    *) fail "installed outside the prefix $PREFIX: ${f#"$ROOT"}" ;;
  esac
done < <(find "$ROOT" -mindepth 1 \( -type f -o -type l -o \( -type d -empty \) \) -print0)

for f in bin/lumo sbin/lumo-formqueue lib/cups/filter/lumotopdf etc/lumo/forms share/lumo/forms/form.bmp \
  share/ppd/lumo/lumo.ppd share/cups/mime/lumo.types share/cups/mime/lumo.convs share/man/man8/lumo-formqueue.8.gz \
  share/man/man1/lumo.1.gz share/applications/lumo.desktop share/doc/lumo/examples/bolla.txt; do
  [ -e "$ROOT$PREFIX/$f" ] || fail "$PREFIX/$f was not installed"
done

# The window library, where the installed program finds it: a preview with
# no display loads it to find out that no window can be shown.
library=$(find "$ROOT$PREFIX/lib" -name lumo-windows.so -print -quit)
if [ -z "$library" ]; then
  fail "the window library lumo-windows.so was not installed under $PREFIX/lib"
else
  printf 'RIGA\r\n' >"$OUT/report.txt"
  log=$(cd "$OUT" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=files ASAN_OPTIONS=detect_leaks=0 \
    "$ROOT$PREFIX/bin/lumo" report.txt 2>&1 || true)
  grep -q "file=$ROOT$PREFIX/bin/../.*/lumo/lumo-windows.so \[0\];  generating link map" <<<"$log" ||
    fail "the installed lumo did not load $library"
  if grep -q "window library" <<<"$log"; then
    fail "the installed lumo could not load its window library: $(grep "window library" <<<"$log")"
  fi
fi

[ $failed -eq 0 ] && echo "installed under $PREFIX: $count entries"
exit $failed
