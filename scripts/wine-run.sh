#!/usr/bin/env bash
# wine-run.sh PREFIX EXE [ARGS...]: runs a cross-built program in a prefix and
# returns its exit code. VELMOR_BIN_DIR tells it, as a Windows path, where the
# other built programs are.
# The run fails with 1 when Wine's seh channel shows a fault, whatever the exit code
# (see wine-faults.sh); VELMOR_WINE_LOG tells the program, as a Windows path,
# the log that its own child processes write to, so that the end-to-end
# harness can name the launcher run that faulted.
set -euo pipefail
source "$(dirname "$0")/wine-faults.sh"
usage() { echo "usage: scripts/wine-run.sh PREFIX EXE [ARGS...] | --help (ARGS are the program's)"; }
case ${1:-} in
  -h|--help) usage; exit 0 ;;
  -*) echo "wine-run.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
if [ $# -lt 2 ]; then echo "wine-run.sh: needs PREFIX and EXE" >&2; usage >&2; exit 2; fi
prefix=$1 exe=$2; shift 2
export WINEPREFIX=$prefix WINEDEBUG=$WINE_FAULT_CHANNELS
bindir=$(cd "$(dirname "$exe")" && pwd)
export VELMOR_BIN_DIR="Z:${bindir//\//\\}"
if [ -n "${VELMOR_ARTIFACTS_DIR:-}" ]; then
  mkdir -p "$VELMOR_ARTIFACTS_DIR"
  export VELMOR_ARTIFACTS_DIR="Z:${VELMOR_ARTIFACTS_DIR//\//\\}"
fi
# The program's output goes through a file, not the test runner's pipe: a
# process it leaves behind (a stand-in that runs on, one of Wine's services)
# would otherwise hold the pipe open and keep the runner waiting after the
# program has ended.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export VELMOR_WINE_LOG="Z:${log//\//\\}" VELMOR_WINE_FAULT_PATTERN=$WINE_FAULT_PATTERN \
  VELMOR_WINE_DEBUG_STRING=$WINE_DEBUG_STRING
rc=0
wine "$exe" "$@" >"$log" 2>&1 </dev/null || rc=$?
cat "$log"
# A fault fails the run with 1 whatever the program returned, also when that
# was the code that tells the test run a program only skipped.
if ! wine_faults "$log" "$(basename "$exe")${*:+ $*} in $(basename "$prefix")"; then
  rc=1
fi
exit $rc
