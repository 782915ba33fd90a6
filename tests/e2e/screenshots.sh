#!/usr/bin/env bash
# screenshots.sh PREFIX BINDIR ARTIFACTS: pictures of the launcher's window,
# with a Java home found and with none, at 96 and 144 dpi, checked for what a
# user would see (tests/e2e/screenshot_test.cpp) and kept as PNG files in
# ARTIFACTS for people to look at. The end-to-end program takes them inside a
# Wine virtual desktop, the only place where Wine draws window frames; it runs
# through the shared Wine runner, so a fault on Wine's seh channel fails it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1 bindir=$2 artifacts=$3
names=(launcher-found-96dpi launcher-missing-96dpi launcher-found-144dpi launcher-missing-144dpi)
mkdir -p "$artifacts"
for name in "${names[@]}"; do rm -f "$artifacts/$name.png" "$artifacts/$name.bmp"; done

rc=0
VELMOR_SCREENSHOTS=1 VELMOR_ARTIFACTS_DIR=$artifacts \
  "$root/scripts/wine-run.sh" "$prefix" "$bindir/e2e_tests.exe" --gtest_filter='Window/Screenshot.*' || rc=$?

for name in "${names[@]}"; do
  if [ -s "$artifacts/$name.bmp" ] && convert "$artifacts/$name.bmp" "$artifacts/$name.png"; then
    rm -f "$artifacts/$name.bmp"
    echo "saved $artifacts/$name.png"
  else
    echo "no picture $name" >&2
    rc=1
  fi
done
exit $rc
