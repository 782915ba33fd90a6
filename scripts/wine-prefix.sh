#!/usr/bin/env bash
# wine-prefix.sh create|stop DIR win32|win64
# Makes a fresh private Wine prefix for one test run and keeps its wineserver
# alive for the whole run, so each test pays only for its own processes.
set -euo pipefail
usage() { echo "usage: scripts/wine-prefix.sh create|stop DIR win32|win64 | --help"; }
case $#:${1:-}:${3:-} in
  1:-h:|1:--help:) usage; exit 0 ;;
  3:create:win32|3:create:win64|3:stop:win32|3:stop:win64) ;;
  *) echo "wine-prefix.sh: not a command it takes: '$*'" >&2; usage >&2; exit 2 ;;
esac
action=$1 dir=$2 arch=$3
export WINEPREFIX=$dir WINEARCH=$arch WINEDEBUG=-all
case $action in
  create)
    if [ -d "$dir" ]; then wineserver -k 2>/dev/null || true; rm -rf "$dir"; fi
    mkdir -p "$(dirname "$dir")"
    wineboot -i </dev/null >/dev/null 2>&1
    # No crash dialog: a crash must fail the test, not wait for a click.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    wineserver -w
    # Detached from our output, or the test runner would wait for it.
    wineserver -p </dev/null >/dev/null 2>&1
    # The first program of a fresh server starts Wine's system services, and
    # they keep that program's stderr open for as long as the server lives:
    # started by a test, they would keep its output open and the test runner
    # waiting. Start them here, with no output.
    wine cmd /c exit </dev/null >/dev/null 2>&1
    echo "prefix $arch ready at $dir"
    ;;
  stop)
    [ -d "$dir" ] && wineserver -k 2>/dev/null || true
    ;;
esac
