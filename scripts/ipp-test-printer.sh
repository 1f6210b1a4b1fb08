# shellcheck shell=bash
# The printer of the private CUPS server: CUPS's IPP Everywhere simulator
# (ippeveprinter) with a private D-Bus bus, everything in $IPPDIR. Sourced by
# cups-test-server.sh, which sets DIR, IPPDIR and SOCK.

# The simulator's own description: two trays with A4 and Letter, real margins
# (hundredths of a millimetre), PDF accepted. Its program adds the attributes
# every printer has, and lists its own formats after these.
write_printer_attributes() {
  local margins='MEMBER integer media-bottom-margin 635 MEMBER integer media-left-margin 340
    MEMBER integer media-right-margin 340 MEMBER integer media-top-margin 635'
  local a4='MEMBER collection media-size { MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 }'
  local letter='MEMBER collection media-size { MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 }'
  local legal='MEMBER collection media-size { MEMBER integer x-dimension 21590 MEMBER integer y-dimension 35560 }'
  local tray="mediafeed=0;mediaxfeed=0;maxcapacity=250;level=100;status=0"
  cat >"$IPPDIR/printer.conf" <<EOF
ATTR mimeMediaType document-format-supported application/pdf,image/pwg-raster,image/urf
ATTR keyword media-supported iso_a4_210x297mm,na_letter_8.5x11in,na_legal_8.5x14in
ATTR keyword media-default na_letter_8.5x11in
ATTR keyword media-ready iso_a4_210x297mm,na_letter_8.5x11in
ATTR integer media-bottom-margin-supported 635
ATTR integer media-top-margin-supported 635
ATTR integer media-left-margin-supported 340
ATTR integer media-right-margin-supported 340
ATTR collection media-size-supported {
  MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 },{
  MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 },{
  MEMBER integer x-dimension 21590 MEMBER integer y-dimension 35560 }
ATTR keyword media-source-supported auto,tray-1,tray-2
ATTR keyword media-type-supported stationery
ATTR collection media-col-database { $a4 $margins },{ $letter $margins },{ $legal $margins }
ATTR collection media-col-default { $letter $margins MEMBER keyword media-source auto MEMBER keyword media-type stationery }
ATTR collection media-col-ready {
  $a4 $margins MEMBER keyword media-source tray-1 MEMBER keyword media-type stationery
},{
  $letter $margins MEMBER keyword media-source tray-2 MEMBER keyword media-type stationery
}
ATTR octetString printer-input-tray "type=other;mediafeed=0;mediaxfeed=0;maxcapacity=-2;level=-2;status=0;name=auto","type=sheetFeedAutoRemovableTray;$tray;name=tray-1","type=sheetFeedAutoRemovableTray;$tray;name=tray-2"
ATTR keyword sides-supported one-sided,two-sided-long-edge,two-sided-short-edge
ATTR keyword sides-default one-sided
# enums by number: portrait 3, landscape 4, reverse-landscape 5, reverse-portrait 6; normal quality 4
ATTR enum orientation-requested-supported 3,4,5,6
ATTR enum orientation-requested-default 3
ATTR integer copies-default 1
ATTR rangeOfInteger copies-supported 1-999
ATTR keyword print-color-mode-supported monochrome
ATTR keyword print-color-mode-default monochrome
ATTR enum print-quality-supported 4
ATTR enum print-quality-default 4
ATTR resolution printer-resolution-supported 600dpi
ATTR resolution printer-resolution-default 600dpi
ATTR resolution pwg-raster-document-resolution-supported 600dpi
ATTR keyword pwg-raster-document-type-supported black_1,sgray_8
ATTR keyword urf-supported V1.4,CP1,W8,RS600,DM1
ATTR boolean color-supported false
ATTR text printer-make-and-model "Lumo test printer"
ATTR keyword overrides-supported document-numbers,media,media-col,orientation-requested,pages
EOF
}

# The print command: keeps the document and the job's attributes of every job
# in jobs/N/, written whole before the folder appears.
write_keep_command() {
  cat >"$IPPDIR/keep-job" <<EOF
#!/bin/sh
set -e
n=\${IPP_JOB_ID:-0}
tmp="$IPPDIR/jobs/.\$n"
rm -rf "\$tmp"
mkdir -p "\$tmp"
cp "\$1" "\$tmp/document.pdf"
env | grep '^IPP_' | sort >"\$tmp/attributes"
mv "\$tmp" "$IPPDIR/jobs/\$n"
EOF
  chmod 0755 "$IPPDIR/keep-job"
}

write_bus_config() {
  cat >"$IPPDIR/dbus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$IPPDIR/dbus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
}

# The pid recorded in $1 if it is still the process started for this folder
# (its command line holds $2), so that a reused pid is never hit.
recorded_pid() {
  [ -f "$1" ] || return 1
  local pid
  pid=$(cat "$1")
  case "$pid" in
    '' | *[!0-9]*) return 1 ;;
  esac
  local cmdline
  cmdline=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") || return 1
  case "$cmdline" in
    *"$2"*) ;;
    *) return 1 ;;
  esac
  echo "$pid"
}

stop_recorded() {
  local pid
  if pid=$(recorded_pid "$1" "$2"); then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$1"
}

stop_printer() {
  stop_recorded "$IPPDIR/ippeveprinter.pid" "-d $IPPDIR/spool"
  stop_recorded "$IPPDIR/dbus-daemon.pid" "--config-file=$IPPDIR/dbus.conf"
}

printer_uri() {
  echo "ipp://localhost:$(cat "$IPPDIR/port")/ipp/print"
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# A request the simulator answers once it is up.
write_answer_test() {
  cat >"$IPPDIR/answers.test" <<'EOF'
{
  OPERATION Get-Printer-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword requested-attributes printer-state
  STATUS successful-ok
}
EOF
}

# Starts the bus and the simulator; the port is taken from DIR so that two
# build folders do not meet, and the next one is tried while it is taken.
start_printer() {
  mkdir -p "$IPPDIR/spool" "$IPPDIR/jobs"
  write_printer_attributes
  write_keep_command
  write_bus_config
  write_answer_test
  dbus-daemon --nofork --config-file="$IPPDIR/dbus.conf" </dev/null >"$DIR/log/dbus-daemon.out" 2>&1 &
  echo $! >"$IPPDIR/dbus-daemon.pid"
  for _ in $(seq 1 50); do
    [ -S "$IPPDIR/dbus.sock" ] && break
    sleep 0.1
  done
  if [ ! -S "$IPPDIR/dbus.sock" ]; then
    echo "$0: dbus-daemon did not come up; its output follows" >&2
    cat "$DIR/log/dbus-daemon.out" >&2
    return 1
  fi

  local base port pid
  base=$((20000 + $(printf '%s' "$DIR" | cksum | cut -d' ' -f1) % 20000))
  for port in $(seq "$base" $((base + 40))); do
    port_in_use "$port" && continue
    echo "$port" >"$IPPDIR/port"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$IPPDIR/dbus.sock" \
      ippeveprinter -r off -n localhost -p "$port" -a "$IPPDIR/printer.conf" -c "$IPPDIR/keep-job" \
      -d "$IPPDIR/spool" "Lumo test printer" </dev/null >"$DIR/log/ippeveprinter.out" 2>&1 &
    pid=$!
    echo "$pid" >"$IPPDIR/ippeveprinter.pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      if ipptool -q -T 2 "$(printer_uri)" "$IPPDIR/answers.test" >/dev/null 2>&1; then
        return 0
      fi
      sleep 0.1
    done
    stop_recorded "$IPPDIR/ippeveprinter.pid" "-d $IPPDIR/spool"
  done
  echo "$0: ippeveprinter did not come up; its output follows" >&2
  cat "$DIR/log/ippeveprinter.out" >&2
  return 1
}

# The driverless queue "sim", and the form queue "simform" when the filter
# and its PPD are given.
make_printer_queues() {
  TMPDIR="$DIR/tmp" lpadmin -h "$SOCK" -p sim -E -v "$(printer_uri)" -m everywhere >&2 || true
  if [ -n "${LUMO_FILTER:-}" ] && [ -n "${LUMO_PPD:-}" ]; then
    TMPDIR="$DIR/tmp" lpadmin -h "$SOCK" -p simform -E -v "$(printer_uri)" -P "$LUMO_PPD" 2>&1 |
      grep -v 'drivers are deprecated' >&2 || true
  fi
  local q
  for q in sim ${LUMO_PPD:+${LUMO_FILTER:+simform}}; do
    # cupsd writes the queue's PPD a moment after lpadmin returns.
    for _ in $(seq 1 50); do
      [ -s "$DIR/server/ppd/$q.ppd" ] && break
      sleep 0.1
    done
    [ -s "$DIR/server/ppd/$q.ppd" ] || {
      echo "$0: the queue $q on the printer simulator was not made" >&2
      return 1
    }
  done
}
