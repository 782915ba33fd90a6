#!/usr/bin/env bash
# xvfb.sh start DIR | stop DIR | run DIR COMMAND [ARGS...]
# A private X server for one test run (its screen is set below), so that
# the tests depend neither on the user's display nor on another build's
# server running at the same time. start picks a free display (Xvfb
# -displayfd asks the server to take the first one it can bind, which no
# other server can have) and notes it in DIR/display; run starts COMMAND on
# that display; stop ends the server.
set -euo pipefail
usage() { echo "usage: scripts/xvfb.sh start DIR | stop DIR | run DIR COMMAND [ARGS...] | --help"; }
case ${1:-}:$# in
  -h:1|--help:1) usage; exit 0 ;;
  start:2|stop:2) ;;
  run:[3-9]*|run:[1-9][0-9]*) ;;
  *) echo "xvfb.sh: not a command it takes: '$*'" >&2; usage >&2; exit 2 ;;
esac
action=$1 dir=$2
# The one screen of every virtual display the project starts: the tests',
# run.sh's and the benchmark's.
screen=1024x768x24

# The server this folder started, if it still runs: the pid is checked
# against a mark in the server's environment, so a reused pid is never taken
# for it.
our_server() {
  local pid
  pid=$(cat "$dir/pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "VELMOR_XVFB_DIR=$dir" || return 1
  echo "$pid"
}

stop_server() {
  local pid
  if pid=$(our_server); then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$dir/pid" "$dir/display" "$dir/displayfd"
}

case $action in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    stop_server  # one left behind by an interrupted run
    # In its own session and detached from our output, or the test runner
    # would wait for it.
    VELMOR_XVFB_DIR=$dir setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp \
      3>"$dir/displayfd" </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    # The number is written once the server accepts connections.
    for _ in $(seq 300); do
      if grep -qE '^[0-9]+$' "$dir/displayfd" 2>/dev/null; then
        echo ":$(cat "$dir/displayfd")" >"$dir/display"
        echo "Xvfb on display $(cat "$dir/display") (pid $(cat "$dir/pid"))"
        exit 0
      fi
      kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    stop_server
    exit 1
    ;;
  stop)
    dir=$(cd "$dir" 2>/dev/null && pwd) || exit 0
    stop_server
    ;;
  run)
    shift 2
    given=$dir
    dir=$(cd "$dir" 2>/dev/null && pwd) || dir=
    if [ -z "$dir" ] || [ ! -s "$dir/display" ] || ! our_server >/dev/null; then
      echo "no X server running for $given: run the tests through ctest, which starts one" >&2
      exit 1
    fi
    DISPLAY=$(cat "$dir/display") exec "$@"
    ;;
esac
