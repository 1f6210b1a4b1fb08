#!/usr/bin/env bash
# Builds the two Debian packages from a build folder and checks them: lumo
# (the program) and lumo-server (the filter of form queues). The files each
# must hold, dependencies found by dpkg-shlibdeps and none of the server's on
# Qt or a graphics stack, lintian without an error or a warning (nor a
# hardening tag), a desktop entry that desktop-file-validate accepts, man
# pages without groff warnings, a PPD that cupstestppd passes (its filter is
# checked once installed), and both installed with dpkg into a folder of
# their own: side by side, and a purge that keeps the administrator's forms.
#
#   scripts/check-package.sh BUILD_DIR [OUT_DIR]
#
# The packages are left in OUT_DIR (default BUILD_DIR/package).
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2; exit 2; }
BUILD=$(cd "$1" && pwd)
OUT=${2:-$BUILD/package}
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
PREFIX=$(cache CMAKE_INSTALL_PREFIX)
PREFIX=${PREFIX%/}
# The local forms folder: /etc's for a /usr installation, else the prefix's.
LOCAL_FORMS="$PREFIX/etc/lumo/forms"
[ "$PREFIX" != /usr ] || LOCAL_FORMS=/etc/lumo/forms
SERVERBIN=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)

rm -rf "$OUT"
mkdir -p "$OUT/home"
OUT=$(cd "$OUT" && pwd)
(cd "$BUILD" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1) || { cat "$OUT/cpack.log" >&2; exit 1; }

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

mapfile -t DEBS < <(ls "$OUT"/*.deb)
DESKTOP=$(ls "$OUT"/lumo_*.deb 2>/dev/null || true)
SERVER=$(ls "$OUT"/lumo-server_*.deb 2>/dev/null || true)
[ -n "$DESKTOP" ] && [ -n "$SERVER" ] || { echo "FAIL: cpack made ${DEBS[*]##*/}, not lumo and lumo-server" >&2; exit 1; }
# A file installed without a component would make a third package.
[ ${#DEBS[@]} -eq 2 ] || fail "cpack made ${#DEBS[@]} packages: ${DEBS[*]##*/}"
echo "packages: ${DEBS[*]}"

DESKTOP_CONTENTS=$(dpkg-deb -c "$DESKTOP")
SERVER_CONTENTS=$(dpkg-deb -c "$SERVER")
# has_files DEB CONTENTS FILE...: each file is in the package.
has_files() {
  local deb=$1 list
  list=$(awk '{print $6}' <<<"$2" | sed 's|^\./|/|')
  shift 2
  for f in "$@"; do
    grep -qx "$f" <<<"$list" || fail "$f is not in ${deb##*/}"
  done
}
has_files "$DESKTOP" "$DESKTOP_CONTENTS" "$PREFIX/bin/lumo" "$PREFIX/share/man/man1/lumo.1.gz" \
  "$PREFIX/share/applications/lumo.desktop" "$PREFIX/share/icons/hicolor/256x256/apps/lumo.png" \
  "$PREFIX/share/doc/lumo/examples/bolla.txt" "$PREFIX/share/doc/lumo/examples/form.bmp" \
  "$PREFIX/share/doc/lumo/copyright" "$PREFIX/share/doc/lumo/changelog.Debian.gz"
grep -q '/lumo/lumo-windows\.so$' <<<"$DESKTOP_CONTENTS" || fail "the window library is not in ${DESKTOP##*/}"
has_files "$SERVER" "$SERVER_CONTENTS" "$SERVERBIN/filter/lumotopdf" "$PREFIX/share/ppd/lumo/lumo.ppd" \
  "$PREFIX/share/cups/mime/lumo.types" "$PREFIX/share/cups/mime/lumo.convs" \
  "$PREFIX/sbin/lumo-formqueue" "$PREFIX/share/man/man8/lumo-formqueue.8.gz" "$PREFIX/share/lumo/forms/form.bmp" "$PREFIX/share/doc/lumo-server/copyright" \
  "$PREFIX/share/doc/lumo-server/changelog.Debian.gz"
grep -q " \.$LOCAL_FORMS/\$" <<<"$SERVER_CONTENTS" || fail "the local forms folder is not in ${SERVER##*/}"
grep -q "^-rwxr-xr-x root/root .* \.$PREFIX/bin/lumo\$" <<<"$DESKTOP_CONTENTS" ||
  fail "$PREFIX/bin/lumo is not an executable owned by root"
grep -q "^-rwxr-xr-x root/root .* \.$SERVERBIN/filter/lumotopdf\$" <<<"$SERVER_CONTENTS" ||
  fail "$SERVERBIN/filter/lumotopdf is not an executable owned by root"
# The MIME types carry no detection rule: no file a user sends is taken for Lumo's output.
X_TYPES=$(dpkg-deb --fsys-tarfile "$SERVER" | tar -xO "./${PREFIX#/}/share/cups/mime/lumo.types" | grep -v '^#' | grep -v '^$')
! grep -q '[[:space:]]' <<<"$X_TYPES" || fail "lumo.types has a detection rule: $X_TYPES"
# cupsd reads them when it starts: the server package restarts a running one.
for script in postinst postrm; do
  dpkg-deb -I "$SERVER" "$script" | grep -q 'invoke-rc.d cups force-reload' ||
    fail "lumo-server's $script does not restart a running cupsd"
done

# The program depends on Qt and on CUPS's library, which it opens at run
# time; the server on the filter's libraries and on nothing of a display.
DESKTOP_DEPENDS=$(dpkg-deb -f "$DESKTOP" Depends)
SERVER_DEPENDS=$(dpkg-deb -f "$SERVER" Depends)
echo "lumo depends: $DESKTOP_DEPENDS"
echo "lumo-server depends: $SERVER_DEPENDS"
for lib in libc6 libcups2 libqt6core6 libqt6widgets6 libharfbuzz-subset0 libfontconfig1 zlib1g; do
  grep -q "\b$lib\b" <<<"$DESKTOP_DEPENDS" || fail "lumo's dependencies do not name $lib"
done
for lib in libc6 libharfbuzz-subset0 libfontconfig1 zlib1g; do
  grep -q "\b$lib\b" <<<"$SERVER_DEPENDS" || fail "lumo-server's dependencies do not name $lib"
done
DISPLAY_STACK='qt|libx11|libxcb|libxkb|libgl[0-9x.]|libgles|libegl|libopengl|libgbm|libdrm|mesa|libvulkan|libwayland|libgtk|libcairo|libpango|libllvm'
for field in Depends Recommends Pre-Depends; do
  value=$(dpkg-deb -f "$SERVER" "$field")
  bad=$(tr ',|' '\n\n' <<<"$value" | grep -Ei "$DISPLAY_STACK" || true)
  [ -z "$bad" ] || fail "lumo-server's $field name a display's package: $(tr '\n' ' ' <<<"$bad")"
done

X="$OUT/extracted"
dpkg-deb -x "$DESKTOP" "$X"
dpkg-deb -x "$SERVER" "$X"
FILTER="$X$SERVERBIN/filter/lumotopdf"
qt=$(ldd "$FILTER" | grep -Ei "$DISPLAY_STACK|libcups" || true)
[ -z "$qt" ] || fail "the filter links a display's or CUPS's library: $qt"
desktop-file-validate "$X$PREFIX/share/applications/lumo.desktop" || fail "desktop-file-validate"
while IFS= read -r -d '' page; do
  WARNINGS=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$WARNINGS" ] || fail "man --warnings ${page##*/}: $WARNINGS"
  zgrep -q "@[A-Z_]*@" "$page" && fail "the man page ${page##*/} has unfilled placeholders"
done < <(find "$X$PREFIX/share/man" -type f -print0)
# Its folders, filled in at configure time.
for folder in "$LOCAL_FORMS" "$PREFIX/share/lumo/forms" "$PREFIX/share/ppd/lumo"; do
  zgrep -qF "$folder" "$X$PREFIX/share/man/man1/lumo.1.gz" || fail "lumo(1) does not name $folder"
done
cupstestppd -I filters "$X$PREFIX/share/ppd/lumo/lumo.ppd" >"$OUT/cupstestppd.log" 2>&1 ||
  fail "cupstestppd: $(cat "$OUT/cupstestppd.log")"

# lintian: no error, no warning, and no hardening tag at any level but one:
# libc's fortified calls need optimisation, so an unoptimised or sanitizer
# build cannot have them (the Release build's packages must).
BUILD_TYPE=$(cache CMAKE_BUILD_TYPE)
FORTIFIED=yes
case "$BUILD_TYPE" in Release | RelWithDebInfo | MinSizeRel) ;; *) FORTIFIED=no ;; esac
[ "$(cache LUMO_SANITIZE)" != ON ] || FORTIFIED=no
if HOME="$OUT/home" LC_ALL=C.UTF-8 lintian --fail-on none --display-info --pedantic "$DESKTOP" "$SERVER" \
  >"$OUT/lintian.log" 2>&1; then
  bad=$(grep -E '^[EW]: |^[A-Z]: [^ ]+ hardening-' "$OUT/lintian.log" || true)
  if [ "$FORTIFIED" = no ]; then
    echo "lintian: not an optimised build without sanitizers, so no fortified calls are asked for"
    bad=$(grep -v ' hardening-no-fortify-functions ' <<<"$bad" || true)
  fi
  [ -z "$bad" ] || fail "lintian: $bad"
else
  fail "lintian did not run: $(cat "$OUT/lintian.log")"
fi

# Both installed by dpkg into a root of their own (their dependencies are
# not there): side by side without a clash, then the server package purged
# with a form of the administrator's in the local folder, which stays.
ROOT="$OUT/root"
mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/triggers"
touch "$ROOT/var/lib/dpkg/status" "$ROOT/var/lib/dpkg/available"
dpkgroot() { dpkg --root="$ROOT" --force-depends --force-script-chrootless "$@" >>"$OUT/dpkg.log" 2>&1; }
if dpkgroot -i "$SERVER" "$DESKTOP"; then
  cp "$X$PREFIX/share/lumo/forms/form.bmp" "$ROOT$LOCAL_FORMS/bolla.bmp"
  dpkgroot --purge lumo-server || fail "dpkg --purge lumo-server: $(cat "$OUT/dpkg.log")"
  [ -f "$ROOT$LOCAL_FORMS/bolla.bmp" ] || fail "purging lumo-server removed the administrator's form"
  [ ! -e "$ROOT$SERVERBIN/filter/lumotopdf" ] || fail "purging lumo-server left the filter"
  [ -x "$ROOT$PREFIX/bin/lumo" ] || fail "purging lumo-server removed lumo"
else
  fail "dpkg -i: $(cat "$OUT/dpkg.log")"
fi

[ $failed -eq 0 ] && echo "packages checked: ${DEBS[*]##*/}"
exit $failed
