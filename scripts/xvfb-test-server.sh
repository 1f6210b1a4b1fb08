#!/usr/bin/env bash
# A private X server for the tests of Lumo's windows on a real display.
#
#   xvfb-test-server.sh start DIR :N   start Xvfb on display :N and wait until it
#                                      answers; its screen is kept in DIR/Xvfb_screen0
#                                      (an XWD image the tests read for pixels)
#   xvfb-test-server.sh stop DIR       stop that Xvfb (by the pid it recorded)
#
# The server has one 1280x1024 screen of 24-bit colour, no window manager, and
# listens only on its local socket. The build chooses :N from its folder, so
# that two builds on one machine do not meet; a display taken by another server
# is refused rather than shared.
set -euo pipefail

usage() {
  echo "usage: $0 start DIR :N | stop DIR" >&2
  exit 2
}

[ $# -ge 2 ] || usage
ACTION=$1
DIR=$2
case "$DIR" in
  /*) ;;
  *) DIR="$(pwd)/$DIR" ;;
esac
PIDFILE="$DIR/xvfb.pid"

# The pid of our Xvfb if it is still running: the recorded process must be an
# Xvfb drawing into this folder, so that a reused pid is never hit.
running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid
  pid=$(cat "$PIDFILE")
  case "$pid" in
    '' | *[!0-9]*) return 1 ;;
  esac
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "-fbdir $DIR " || return 1
  echo "$pid"
}

stop_server() {
  local pid
  if pid=$(running_pid); then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "Xvfb $pid did not stop; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$PIDFILE"
}

start_server() {
  local display=$1
  case "$display" in
    :[0-9]*) ;;
    *) usage ;;
  esac
  local number=${display#:}
  mkdir -p "$DIR"
  stop_server
  # A lock held by a live process is another server's display.
  local lock="/tmp/.X$number-lock"
  if [ -f "$lock" ]; then
    local owner
    owner=$(tr -dc '0-9' <"$lock" || true)
    if [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null; then
      echo "$0: display $display is taken by process $owner" >&2
      exit 1
    fi
  fi
  rm -f "$DIR/Xvfb_screen0"
  Xvfb "$display" -screen 0 1280x1024x24 -fbdir "$DIR" -nolisten tcp -noreset \
    </dev/null >"$DIR/xvfb.log" 2>&1 &
  echo $! >"$PIDFILE"

  for _ in $(seq 1 100); do
    if ! running_pid >/dev/null; then
      break
    fi
    if xdpyinfo -display "$display" >/dev/null 2>&1; then
      echo "Xvfb $(cat "$PIDFILE") on $display, screen in $DIR/Xvfb_screen0"
      return 0
    fi
    sleep 0.1
  done
  echo "$0: Xvfb did not come up on $display; its output follows" >&2
  cat "$DIR/xvfb.log" >&2 || true
  stop_server
  exit 1
}

case "$ACTION" in
  start)
    [ $# -eq 3 ] || usage
    start_server "$3"
    ;;
  stop)
    [ $# -eq 2 ] || usage
    stop_server
    ;;
  *) usage ;;
esac
