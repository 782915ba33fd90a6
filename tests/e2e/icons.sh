#!/usr/bin/env bash
# icons.sh PREFIX BINDIR: the images Wine publishes for the launcher's window
# in the X property _NET_WM_ICON, one per icon the window has. A window
# manager and a taskbar draw those: the big icon and the small one, each the
# image of its own size from MAINICON. The launcher runs through the shared
# Wine runner, so a fault on Wine's seh channel fails the test too.
# No other Wine test may run meanwhile: its window could carry the same caption.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1 bindir=$2
small=16  # SM_CXSMICON at 96 dpi, the resolution the prefix has

"$root/scripts/wine-run.sh" "$prefix" "$bindir/VelmorLauncher.exe" &
runner=$!
trap 'kill $runner 2>/dev/null || true' EXIT

window= icons=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Velmor Launcher$' 2>/dev/null | head -1 || true)
  if [ -n "$window" ]; then
    icons=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u || true)
    [ -n "$icons" ] && break
  fi
  sleep 0.1
done
rc=0
if [ -z "$window" ]; then
  echo "no X window captioned \"Velmor Launcher\"" >&2
  rc=1
else
  echo "_NET_WM_ICON of window $window:" ${icons:-none}
  for size in 32 $small; do
    grep -qx "Icon ($size x $size)" <<<"$icons" || { echo "no $size x $size image" >&2; rc=1; }
  done
fi

# Closed as a user would, with Alt+F4 on the window; the launcher then ends
# with exit code 0. The keys go to the X focus, which an earlier test's
# window may have taken and not given back: the window is given the focus
# first, and the pointer rests on it.
if [ -n "$window" ]; then
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 4)) windowfocus --sync "$window" key alt+F4
fi
for _ in $(seq 300); do kill -0 $runner 2>/dev/null || break; sleep 0.1; done
trap - EXIT
if kill -0 $runner 2>/dev/null; then
  echo "the launcher did not end after Alt+F4" >&2
  kill $runner 2>/dev/null || true
  rc=1
fi
wait $runner || { echo "the launcher's run failed" >&2; rc=1; }
exit $rc
