#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it: the files it
# must hold, dependencies found by dpkg-shlibdeps, a desktop entry that
# desktop-file-validate accepts, a man page without groff warnings and a PPD
# that cupstestppd passes (its filter is checked once installed).
#
#   scripts/check-package.sh BUILD_DIR [OUT_DIR]
#
# The package is left in OUT_DIR (default BUILD_DIR/package).
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2; exit 2; }
BUILD=$(cd "$1" && pwd)
OUT=${2:-$BUILD/package}
PREFIX=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
SERVERBIN=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)

rm -rf "$OUT"
mkdir -p "$OUT"
(cd "$BUILD" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1) || { cat "$OUT/cpack.log" >&2; exit 1; }
DEB=$(ls "$OUT"/lumo_*.deb)
echo "package: $DEB"

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

CONTENTS=$(dpkg-deb -c "$DEB")
LIST=$(awk '{print $6}' <<<"$CONTENTS" | sed 's|^\./|/|')
for f in "$PREFIX/bin/lumo" "$SERVERBIN/filter/lumotopdf" "$PREFIX/share/man/man1/lumo.1" \
  "$PREFIX/share/applications/lumo.desktop" "$PREFIX/share/icons/hicolor/256x256/apps/lumo.png" \
  "$PREFIX/share/ppd/lumo/lumo.ppd" "$PREFIX/share/lumo/forms/form.bmp" \
  "$PREFIX/share/doc/lumo/examples/bolla.txt" "$PREFIX/share/doc/lumo/examples/form.bmp"; do
  grep -qx "$f" <<<"$LIST" || fail "$f is not in the package"
done
# The local forms folder, /etc's (or the prefix's) own.
grep -q "etc/lumo/forms/\$" <<<"$LIST" || fail "the local forms folder is not in the package"
for f in "$PREFIX/bin/lumo" "$SERVERBIN/filter/lumotopdf"; do
  grep -q "^-rwxr-xr-x root/root .* \.$f\$" <<<"$CONTENTS" || fail "$f is not an executable owned by root"
done

DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "depends: $DEPENDS"
for lib in libc6 libcups2 libqt6core6 libqt6widgets6 libharfbuzz-subset0 libfontconfig1 zlib1g; do
  grep -q "\b$lib\b" <<<"$DEPENDS" || fail "the dependencies do not name $lib"
done

X="$OUT/extracted"
dpkg-deb -x "$DEB" "$X"
desktop-file-validate "$X$PREFIX/share/applications/lumo.desktop" || fail "desktop-file-validate"
WARNINGS=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$X$PREFIX/share/man/man1/lumo.1" 2>&1 >/dev/null)
[ -z "$WARNINGS" ] || fail "man --warnings: $WARNINGS"
grep -q "@[A-Z_]*@" "$X$PREFIX/share/man/man1/lumo.1" && fail "the man page has unfilled placeholders"
cupstestppd -I filters "$X$PREFIX/share/ppd/lumo/lumo.ppd" >"$OUT/cupstestppd.log" 2>&1 ||
  fail "cupstestppd: $(cat "$OUT/cupstestppd.log")"

[ $failed -eq 0 ] && echo "package checked: $(wc -l <<<"$LIST") entries"
exit $failed
