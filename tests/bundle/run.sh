#!/usr/bin/env bash
# run.sh PREFIX ZIP DIR: unpacks the test bundle ZIP into DIR and runs its
# run-tests.exe over every test, as a throwaway machine does, in the Wine
# prefix PREFIX. scripts/wine-run.sh watches Wine's seh channel for the
# runner and every program it starts, whose standard error is the runner's.
# Passes when the runner exits with 0 and ends with its summary and no
# failure, and wrote its JUnit file.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PREFIX ZIP DIR" >&2; exit 2; }
prefix=$1 zip=$2 dir=$3
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
rm -rf "$dir"
mkdir -p "$dir"
(cd "$dir" && cmake -E tar xf "$zip")
# As CTest runs the two failure sweeps (tests/wine/sweepsupport/unmanaged.sh):
# without a window manager, Wine waits for one whenever a managed window
# hides, and a sweep hides hundreds (the call sweep: 9 minutes managed, 30 s
# unmanaged).
for sweep in AllocationFailureTests.exe CallFailureTests.exe; do
  [ -f "$dir/bin/$sweep" ] || { echo "run.sh: the bundle holds no bin/$sweep: rename it here too" >&2; exit 1; }
  WINEPREFIX=$prefix WINEDEBUG=-all wine reg add \
    "HKCU\\Software\\Wine\\AppDefaults\\$sweep\\X11 Driver" /v Managed /d N /f </dev/null >/dev/null
done
# Wine reads its own variables (WINEDLLOVERRIDES, ...) from the Unix
# environment that the first program starts with, not from the environment
# that run-tests.exe gives a test, and Windows ignores them: those of the
# manifest hold for the whole run here. The DLL search tests' override makes
# Wine search for uxtheme.dll as Windows does; no other test plants one.
wine_vars=$(awk -F'\t' '$1 == "test" { n = split($7, e, " "); for (i = 1; i <= n; i++) if (e[i] ~ /^WINE/) print e[i] }' \
  "$dir/manifest.txt" | sort -u)
clash=$(cut -d= -f1 <<<"$wine_vars" | uniq -d)
[ -z "$clash" ] || { echo "run.sh: tests of the bundle set $clash differently: they cannot share one run" >&2; exit 1; }
for entry in $wine_vars; do export "${entry?}"; done
rc=0
"$scripts/wine-run.sh" "$prefix" "$dir/run-tests.exe" --throwaway | tee "$dir/run.out" || rc=$?
last=$(tail -n 1 "$dir/run.out" | tr -d '\r')
if [ $rc -ne 0 ]; then
  echo "run.sh: run-tests.exe failed with $rc"
  exit 1
fi
[[ $last =~ ^[0-9]+\ passed,\ 0\ failed$ ]] || { echo "run.sh: the last line is not a summary without failures: $last"; exit 1; }
[ -s "$dir/results/junit.xml" ] || { echo "run.sh: run-tests.exe wrote no results/junit.xml"; exit 1; }
echo "run.sh: $(du -sh "$dir" | cut -f1) unpacked, JUnit in $dir/results/junit.xml"
