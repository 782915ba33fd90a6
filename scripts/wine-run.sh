#!/usr/bin/env bash
# wine-run.sh PREFIX EXE [ARGS...]: runs a cross-built program in a prefix and
# returns its exit code. VELMOR_BIN_DIR tells it, as a Windows path, where the
# other built programs are.
set -euo pipefail
prefix=$1 exe=$2; shift 2
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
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
rc=0
wine "$exe" "$@" >"$log" 2>&1 </dev/null || rc=$?
cat "$log"
exit $rc
