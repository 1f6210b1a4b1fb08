# shellcheck shell=bash
# The printers of the private CUPS server: CUPS's IPP Everywhere simulator
# (ippeveprinter), one process per printer, with a private D-Bus bus,
# everything in $IPPDIR. Sourced by cups-test-server.sh, which sets DIR,
# IPPDIR and SOCK.
#
# Four printers with the same paper, trays and margins, each taking other
# formats, each in a folder of its own ($IPPDIR/NAME):
#   pdf  PDF, PWG raster and Apple raster (URF)
#   pwg  PWG raster only
#   urf  Apple raster (URF) only
#   ps   PostScript only
PRINTERS=(pdf pwg urf ps)

# What each printer takes, as its document-format-supported. A queue with a
# PostScript PPD sends its output as application/octet-stream, which a
# PostScript printer takes as real ones do: it senses the format, and takes
# only PostScript.
printer_formats() {
  case "$1" in
    pdf) echo application/pdf,image/pwg-raster,image/urf ;;
    pwg) echo image/pwg-raster ;;
    urf) echo image/urf ;;
    ps) echo application/octet-stream,application/postscript ;;
  esac
}

printer_model() {
  case "$1" in
    pdf) echo "Lumo test printer" ;;
    pwg) echo "Lumo test printer (PWG raster)" ;;
    urf) echo "Lumo test printer (Apple raster)" ;;
    ps) echo "Lumo test printer (PostScript)" ;;
  esac
}

# The margins of every size, in hundredths of a millimetre: four different
# ones, so that a page turned or mirrored the wrong way shows.
MARGIN_LEFT=340
MARGIN_RIGHT=500
MARGIN_TOP=635
MARGIN_BOTTOM=1270

# The simulator's own description: two trays with A4 and Letter, the margins
# above. Its program adds the attributes every printer has; with a file of
# attributes it cannot be given its formats (-f), and it adds a second
# document-format-supported of its own after this one, which clients ignore
# (they read the first).
write_printer_attributes() {
  local margins="MEMBER integer media-bottom-margin $MARGIN_BOTTOM MEMBER integer media-left-margin $MARGIN_LEFT
    MEMBER integer media-right-margin $MARGIN_RIGHT MEMBER integer media-top-margin $MARGIN_TOP"
  local a4='MEMBER collection media-size { MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 }'
  local letter='MEMBER collection media-size { MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 }'
  local legal='MEMBER collection media-size { MEMBER integer x-dimension 21590 MEMBER integer y-dimension 35560 }'
  local tray="mediafeed=0;mediaxfeed=0;maxcapacity=250;level=100;status=0"
  cat >"$IPPDIR/$1/printer.conf" <<EOF
ATTR mimeMediaType document-format-supported $(printer_formats "$1")
ATTR keyword media-supported iso_a4_210x297mm,na_letter_8.5x11in,na_legal_8.5x14in
ATTR keyword media-default na_letter_8.5x11in
ATTR keyword media-ready iso_a4_210x297mm,na_letter_8.5x11in
ATTR integer media-bottom-margin-supported $MARGIN_BOTTOM
ATTR integer media-top-margin-supported $MARGIN_TOP
ATTR integer media-left-margin-supported $MARGIN_LEFT
ATTR integer media-right-margin-supported $MARGIN_RIGHT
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
ATTR boolean color-supported false
ATTR text printer-make-and-model "$(printer_model "$1")"
ATTR keyword overrides-supported document-numbers,media,media-col,orientation-requested,pages
EOF
  # The raster types, only where the printer takes that raster.
  case "$(printer_formats "$1")" in
    *image/pwg-raster*)
      cat >>"$IPPDIR/$1/printer.conf" <<EOF
ATTR resolution pwg-raster-document-resolution-supported 600dpi
ATTR keyword pwg-raster-document-type-supported black_1,sgray_8
EOF
      ;;
  esac
  case "$(printer_formats "$1")" in
    *image/urf*) echo 'ATTR keyword urf-supported V1.4,CP1,W8,RS600,DM1' >>"$IPPDIR/$1/printer.conf" ;;
  esac
}

# The print command: keeps the document and the job's attributes of every job
# in jobs/N/, written whole before the folder appears. The document is named
# after its format (document.pdf, .pwg, .urf, .ps).
write_keep_command() {
  local jobs="$IPPDIR/$1/jobs"
  cat >"$IPPDIR/$1/keep-job" <<EOF
#!/bin/sh
set -e
n=\${IPP_JOB_ID:-0}
case "\${CONTENT_TYPE:-}" in
  application/pdf) name=document.pdf ;;
  image/pwg-raster) name=document.pwg ;;
  image/urf) name=document.urf ;;
  application/postscript) name=document.ps ;;
  *) name=document.bin ;;
esac
tmp="$jobs/.\$n"
rm -rf "\$tmp"
mkdir -p "\$tmp"
cp "\$1" "\$tmp/\$name"
# The format the document came in (sensed, for application/octet-stream).
{ env | grep '^IPP_'; echo "IPP_DOCUMENT_FORMAT=\${CONTENT_TYPE:-}"; } | sort >"\$tmp/attributes"
mv "\$tmp" "$jobs/\$n"
EOF
  chmod 0755 "$IPPDIR/$1/keep-job"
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

stop_simulator() {
  stop_recorded "$IPPDIR/$1/ippeveprinter.pid" "-d $IPPDIR/$1/spool"
}

# The simulators take a second or so to end: they are stopped together.
stop_printer() {
  local p stopping=()
  for p in "${PRINTERS[@]}"; do
    stop_simulator "$p" &
    stopping+=($!)
  done
  wait "${stopping[@]}" || true
  stop_recorded "$IPPDIR/dbus-daemon.pid" "--config-file=$IPPDIR/dbus.conf"
}

printer_uri() {
  echo "ipp://localhost:$(cat "$IPPDIR/$1/port")/ipp/print"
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

start_bus() {
  write_bus_config
  dbus-daemon --nofork --config-file="$IPPDIR/dbus.conf" </dev/null >"$DIR/log/dbus-daemon.out" 2>&1 &
  echo $! >"$IPPDIR/dbus-daemon.pid"
  for _ in $(seq 1 50); do
    [ -S "$IPPDIR/dbus.sock" ] && return 0
    sleep 0.1
  done
  echo "$0: dbus-daemon did not come up; its output follows" >&2
  cat "$DIR/log/dbus-daemon.out" >&2
  return 1
}

# Starts one simulator on the first free port from $2 on (its port is then
# in $IPPDIR/$1/port), without waiting for it to answer.
launch_simulator() {
  local port
  for port in $(seq "$2" $(($2 + 40))); do
    port_in_use "$port" && continue
    echo "$port" >"$IPPDIR/$1/port"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$IPPDIR/dbus.sock" \
      ippeveprinter -r off -n localhost -p "$port" -a "$IPPDIR/$1/printer.conf" -c "$IPPDIR/$1/keep-job" \
      -d "$IPPDIR/$1/spool" "Lumo test printer $1" </dev/null >"$DIR/log/ippeveprinter-$1.out" 2>&1 &
    echo $! >"$IPPDIR/$1/ippeveprinter.pid"
    return 0
  done
  return 1
}

# Waits for a launched simulator to answer; false when it died first (its
# port taken meanwhile) or did not answer in ten seconds.
simulator_answers() {
  local pid
  pid=$(cat "$IPPDIR/$1/ippeveprinter.pid")
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    ipptool -q -T 2 "$(printer_uri "$1")" "$IPPDIR/answers.test" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Starts the bus and the simulators; their ports are taken from DIR so that
# two build folders do not meet, each the next free one after the last. The
# simulators start together; one that does not come up is started again on
# a later port.
start_printer() {
  mkdir -p "$IPPDIR"
  write_answer_test
  start_bus || return 1
  local base p next
  base=$((20000 + $(printf '%s' "$DIR" | cksum | cut -d' ' -f1) % 20000))
  next=$base
  for p in "${PRINTERS[@]}"; do
    mkdir -p "$IPPDIR/$p/spool" "$IPPDIR/$p/jobs"
    write_printer_attributes "$p"
    write_keep_command "$p"
    launch_simulator "$p" "$next" || break
    next=$(($(cat "$IPPDIR/$p/port") + 1))
  done
  for p in "${PRINTERS[@]}"; do
    for _ in 1 2 3; do
      [ -f "$IPPDIR/$p/ippeveprinter.pid" ] && simulator_answers "$p" && continue 2
      stop_simulator "$p"
      launch_simulator "$p" "$next" || break
      next=$(($(cat "$IPPDIR/$p/port") + 1))
    done
    echo "$0: the simulator $p did not come up; its output follows" >&2
    cat "$DIR/log/ippeveprinter-$p.out" >&2
    return 1
  done
}

# The generic PostScript PPD of the queue "simps" with the printer's margins
# in each *ImageableArea ("left bottom right top" in points from the sheet's
# lower left corner), as an administrator sets them from the printer's manual.
ppd_with_printer_margins() {
  awk -v l="$MARGIN_LEFT" -v r="$MARGIN_RIGHT" -v t="$MARGIN_TOP" -v b="$MARGIN_BOTTOM" '
    function pt(hmm) { return hmm * 72 / 2540 }
    # The size keyword of "*Keyword Name/Text: ..." lines.
    function size_of(line) { sub(/^\*[A-Za-z]+ /, "", line); sub(/[\/:].*/, "", line); return line }
    NR == FNR {
      if ($0 ~ /^\*PaperDimension /) { split($0, q, "\""); split(q[2], wh, " "); w[size_of($0)] = wh[1]; h[size_of($0)] = wh[2] }
      next
    }
    /^\*ImageableArea / {
      s = size_of($0)
      if (s in w) {
        sub(/: .*/, "")
        printf "%s: \"%.2f %.2f %.2f %.2f\"\n", $0, pt(l), pt(b), w[s] - pt(r), h[s] - pt(t)
        next
      }
    }
    { print }' "$1" "$1"
}

# Waits for cupsd to write the queue's PPD (a moment after lpadmin returns).
queue_made() {
  for _ in $(seq 1 50); do
    [ -s "$DIR/server/ppd/$1.ppd" ] && return 0
    sleep 0.1
  done
  echo "$0: the queue $1 on the printer simulator was not made" >&2
  return 1
}

# The queues on the simulators: "sim", "simpwg" and "simurf" driverless
# (lpadmin -m everywhere) on the PDF, PWG and URF printers, "simps" with the
# generic PostScript PPD and the printer's margins on the PostScript printer,
# and the form queue "simform" on the PDF printer when the filter and its PPD
# are given. One at a time: cupsd 2.4 has been seen to corrupt its memory and
# abort while it made driverless queues and another queue at once.
make_printer_queues() {
  local q queues=(sim simpwg simurf simps)
  for q in sim:pdf simpwg:pwg simurf:urf; do
    TMPDIR="$DIR/tmp" lpadmin -h "$SOCK" -p "${q%:*}" -E -v "$(printer_uri "${q#*:}")" -m everywhere >&2 || true
  done
  TMPDIR="$DIR/tmp" lpadmin -h "$SOCK" -p simps -E -v "$(printer_uri ps)" -m drv:///sample.drv/generic.ppd 2>&1 |
    grep -v 'drivers are deprecated' >&2 || true
  if [ -n "${LUMO_FILTER:-}" ] && [ -n "${LUMO_PPD:-}" ]; then
    TMPDIR="$DIR/tmp" lpadmin -h "$SOCK" -p simform -E -v "$(printer_uri pdf)" -P "$LUMO_PPD" 2>&1 |
      grep -v 'drivers are deprecated' >&2 || true
    queues+=(simform)
  fi
  queue_made simps || return 1
  ppd_with_printer_margins "$DIR/server/ppd/simps.ppd" >"$IPPDIR/simps.ppd"
  TMPDIR="$DIR/tmp" lpadmin -h "$SOCK" -p simps -P "$IPPDIR/simps.ppd" 2>&1 |
    grep -v 'drivers are deprecated' >&2 || true
  for q in "${queues[@]}"; do
    queue_made "$q" || return 1
  done
}
