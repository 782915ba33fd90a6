#!/usr/bin/env bash
# unmanaged.sh RUNNER PREFIX EXE [ARGS...]: runs EXE through the Wine runner
# with its windows left unmanaged, a setting of Wine's X11 driver for that
# program alone. Under Xvfb no window manager runs, and Wine waits up to two
# seconds for one whenever a managed window is hidden; a sweep shows and
# hides its windows and dialogs many times in each prefix.
set -euo pipefail
if [ $# -lt 3 ]; then echo "usage: $0 RUNNER PREFIX EXE [ARGS...]" >&2; exit 2; fi
runner=$1 prefix=$2 exe=$3
WINEPREFIX=$prefix WINEDEBUG=-all wine reg add \
  "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$exe")\\X11 Driver" /v Managed /d N /f </dev/null >/dev/null
shift
exec "$runner" "$@"
