#!/usr/bin/env bash
# A private CUPS server for the tests that need a real spooler.
#
#   cups-test-server.sh start DIR   start cupsd with everything inside DIR,
#                                   make the queues q1 and q2, wait until it answers;
#                                   start the printer simulators and their queues
#   cups-test-server.sh stop DIR    stop that cupsd, the simulators and their bus
#                                   (by the pids recorded); DIR stays, with the
#                                   logs, until the next start
#   cups-test-server.sh env DIR     print the environment a client of it needs
#                                   and the simulators' URIs
#
# Nothing outside DIR is read or written but the CUPS programs and their data
# files: the server listens only on DIR/cups.sock (no TCP port), and a client
# run with the environment printed by "env" keeps its lpoptions (system-wide
# as root, per-user otherwise) and its Lumo settings inside DIR as well.
#
# The printers are CUPS's IPP Everywhere simulator, ippeveprinter, four of
# them, each on a port of localhost taken from DIR (the next free one when
# that is busy), recorded in DIR/ipp/NAME/port: "pdf" takes PDF, PWG raster
# and Apple raster, "pwg" only PWG raster, "urf" only Apple raster (URF), "ps"
# only PostScript. All have A4 in tray-1 and Letter in tray-2 besides auto,
# Letter as their own default, and four different margins on every size:
# 3.4 mm left, 5 mm right, 6.35 mm top, 12.7 mm bottom. Each keeps every job
# it prints in DIR/ipp/NAME/jobs/N/: the document under a name that tells its
# format (document.pdf, .pwg, .urf, .ps) and the job's attributes as
# attributes (IPP_* variables, one a line). Their DNS-SD code needs a D-Bus
# system bus, so a private dbus-daemon runs with them, its socket in DIR/ipp.
# The queues on them: "sim" (driverless, lpadmin -m everywhere) on pdf,
# "simpwg" and "simurf" (driverless) on pwg and urf, "simps" on ps with CUPS's
# generic PostScript PPD and the printer's margins in its *ImageableArea; with
# LUMO_FILTER and LUMO_PPD set, "simform" is a form queue on pdf with that PPD.
#
# With LUMO_FILTER set to a built lumotopdf, the server runs it as its filter:
# it gets a ServerBin of its own (CUPS's programs, linked, and a copy of the
# filter, which cupsd wants owned by root) and Lumo's MIME types and
# conversions (res/lumo.types, res/lumo.convs) in its ServerRoot, and the
# filter finds its forms in DIR/forms. A filter built with AddressSanitizer runs without its leak
# check there (it is run directly for that).
#
# cupsd switches to the user lp for filters and backends, so it must be
# started as root.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop|env DIR" >&2
  exit 2
}

[ $# -eq 2 ] || usage
ACTION=$1
DIR=$2
case "$DIR" in
  /*) ;;
  *) DIR="$(pwd)/$DIR" ;;
esac
SOCK="$DIR/cups.sock"
PIDFILE="$DIR/cupsd.pid"
QUEUES=(q1 q2)
IPPDIR="$DIR/ipp"
SCRIPTDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/ipp-test-printer.sh
. "$SCRIPTDIR/ipp-test-printer.sh"

client_env() {
  echo "CUPS_SERVER=$SOCK"
  echo "CUPS_SERVERROOT=$DIR/client"
  echo "HOME=$DIR/home"
  echo "XDG_CONFIG_HOME=$DIR/home/.config"
  if [ -f "$IPPDIR/pdf/port" ]; then
    echo "LUMO_IPP_PORT=$(cat "$IPPDIR/pdf/port")"
    echo "LUMO_IPP_URI=$(printer_uri pdf)"
  fi
  local p
  for p in pwg urf ps; do
    [ -f "$IPPDIR/$p/port" ] && echo "LUMO_IPP_${p^^}_URI=$(printer_uri "$p")"
  done
  return 0
}

# The pid of our cupsd if it is still running: the recorded process must be a
# cupsd reading this folder's configuration, so that a reused pid is never hit.
running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid
  pid=$(cat "$PIDFILE")
  case "$pid" in
    '' | *[!0-9]*) return 1 ;;
  esac
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF "cupsd -f -c $DIR/server/cupsd.conf" || return 1
  echo "$pid"
}

stop_server() {
  local pid
  if pid=$(running_pid); then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "cupsd $pid did not stop; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$PIDFILE" "$SOCK"
  stop_printer
}

write_config() {
  cat >"$DIR/server/cups-files.conf" <<EOF
ServerRoot $DIR/server
RequestRoot $DIR/spool
CacheDir $DIR/cache
StateDir $DIR/state
TempDir $DIR/tmp
AccessLog $DIR/log/access_log
ErrorLog $DIR/log/error_log
PageLog $DIR/log/page_log
Printcap $DIR/printcap
User lp
Group lp
SystemGroup root
FileDevice Yes
EOF
  if [ -n "${LUMO_FILTER:-}" ]; then
    cat >>"$DIR/server/cups-files.conf" <<EOF
ServerBin $DIR/serverbin
SetEnv LUMO_FORMS_DIR $DIR/forms
SetEnv ASAN_OPTIONS detect_leaks=0
EOF
  fi
  cat >"$DIR/server/cupsd.conf" <<EOF
LogLevel info
Listen $SOCK
Browsing No
WebInterface No
DefaultAuthType Basic
<Location />
  Order allow,deny
</Location>
<Policy default>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices Pause-Printer Resume-Printer Enable-Printer Disable-Printer CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

# CUPS's own programs, and the filter under test beside its filters.
make_serverbin() {
  local system
  system=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)
  mkdir -p "$DIR/serverbin/filter" "$DIR/forms"
  for sub in "$system"/*; do
    [ "$(basename "$sub")" = filter ] || ln -s "$sub" "$DIR/serverbin/"
  done
  for f in "$system"/filter/*; do
    ln -s "$f" "$DIR/serverbin/filter/"
  done
  install -m 0755 -o root -g root "$LUMO_FILTER" "$DIR/serverbin/filter/lumotopdf"
  # Lumo's MIME types and conversions, as the server package installs them
  # in CUPS's data folder; cupsd reads them from its ServerRoot too.
  cp "$SCRIPTDIR/../res/lumo.types" "$SCRIPTDIR/../res/lumo.convs" "$DIR/server/"
}

start_server() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$0: cupsd must be started as root (it runs its filters as the user lp)" >&2
    exit 1
  fi
  # The socket path must fit in sockaddr_un.
  if [ ${#SOCK} -gt 100 ]; then
    echo "$0: $SOCK is too long for a socket path" >&2
    exit 1
  fi
  # The folder must be ours alone: not a link, not someone else's.
  if [ -L "$DIR" ] || { [ -e "$DIR" ] && [ "$(stat -c %u "$DIR")" != 0 ]; }; then
    echo "$0: $DIR is a link or not owned by root; refusing to use it" >&2
    exit 1
  fi
  mkdir -p "$DIR"
  stop_server
  # A fresh server every time: queues, saved options and logs of an earlier run go.
  rm -rf "$DIR/server" "$DIR/spool" "$DIR/cache" "$DIR/state" "$DIR/tmp" "$DIR/log" \
    "$DIR/client" "$DIR/home" "$DIR/serverbin" "$DIR/forms" "$IPPDIR"
  rm -f "$DIR"/*.prn
  mkdir -p "$DIR"/{server,spool,cache,state,tmp,log,client,home/.config}
  # Filters run as lp: they must reach the spool files inside DIR and write
  # their temporary files, as in CUPS's own TempDir.
  chmod 0755 "$DIR"
  chown root:lp "$DIR/tmp"
  chmod 1770 "$DIR/tmp"
  write_config
  if [ -n "${LUMO_FILTER:-}" ]; then
    make_serverbin
  fi

  cupsd -f -c "$DIR/server/cupsd.conf" -s "$DIR/server/cups-files.conf" \
    </dev/null >"$DIR/log/cupsd.out" 2>&1 &
  echo $! >"$PIDFILE"

  local up=0
  for _ in $(seq 1 300); do
    if ! running_pid >/dev/null; then
      break
    fi
    if [ -S "$SOCK" ] && lpstat -h "$SOCK" -r >/dev/null 2>&1; then
      up=1
      break
    fi
    sleep 0.1
  done
  if [ $up -ne 1 ]; then
    echo "$0: cupsd did not come up; its output and error log follow" >&2
    cat "$DIR/log/cupsd.out" "$DIR/log/error_log" >&2 2>/dev/null || true
    stop_server
    exit 1
  fi

  # q1's default size is set on the server; q2 keeps the one its driver was
  # made with (which follows the locale), as most queues do.
  for q in "${QUEUES[@]}"; do
    local media=()
    [ "$q" = q1 ] && media=(-o media-default=iso_a4_210x297mm)
    TMPDIR="$DIR/tmp" lpadmin -h "$SOCK" -p "$q" -E -v "file://$DIR/$q.prn" -m drv:///sample.drv/generic.ppd \
      "${media[@]}" 2>&1 | grep -v 'drivers are deprecated' >&2 || true
    lpstat -h "$SOCK" -v "$q" >/dev/null 2>&1 || {
      echo "$0: the queue $q was not made" >&2
      stop_server
      exit 1
    }
  done
  if ! start_printer || ! make_printer_queues; then
    stop_server
    exit 1
  fi
  local p simulators=""
  for p in "${PRINTERS[@]}"; do
    simulators+="${simulators:+, }$p $(cat "$IPPDIR/$p/ippeveprinter.pid") on $(printer_uri "$p")"
  done
  echo "cupsd $(cat "$PIDFILE") listening on $SOCK with queues ${QUEUES[*]};" \
    "printer simulators $simulators"
}

case "$ACTION" in
  start) start_server ;;
  stop) stop_server ;;
  env) client_env ;;
  *) usage ;;
esac
