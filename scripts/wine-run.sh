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
exec wine "$exe" "$@"
