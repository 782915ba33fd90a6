#!/usr/bin/env bash
# test.sh [PRESET...] [CTEST_ARGUMENTS...]
# Installs what is missing, then for each preset of CMakePresets.json named
# (default: default clang sanitize, the whole run of CI) configures and builds
# its folder and runs its test preset:
#   default   build/: everything, with the MinGW-w64 GCC Windows builds
#   clang     build-clang/: the Windows builds compiled by Clang, their tests
#             under Wine, the build checks and the lint of what Clang compiled
#   sanitize  build-sanitize/: the host side under ASan and UBSan, with short
#             fuzz runs
#   quick     build/ without the slow tests and the screenshots
#   host      build-host/: the unit tests alone, without Wine
# Arguments for ctest only narrow what each preset selects: a folder runs the
# tests that both its preset and the arguments select (e.g. -LE screenshots,
# -R unit), and is skipped when there are none; the run fails when the
# arguments select no test in any folder. With the default folder, it ends
# with the launcher's SHA-256, to compare the tested launcher with a release.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=()
while [ $# -gt 0 ]; do
  case $1 in
    default|clang|sanitize|quick|host) presets+=("$1"); shift ;;
    *) break ;;
  esac
done
[ ${#presets[@]} -gt 0 ] || presets=(default clang sanitize)
scripts/install-deps.sh

# The names of the tests that `ctest -N ...` lists.
test_names() { sed -n 's/^ *Test *#[0-9]*: //p'; }

ran=0 launcher=
for preset in "${presets[@]}"; do
  folder=$preset
  [ "$preset" != quick ] || folder=default
  echo "== $preset"
  configured=$(cmake --preset "$folder")
  echo "$configured"
  dir=$(sed -n 's/^-- Build files have been written to: //p' <<<"$configured")
  [ -n "$dir" ] || { echo "test.sh: configuring the preset $folder named no build folder" >&2; exit 1; }
  cmake --build --preset "$folder"
  [ "$folder" != default ] || launcher=$dir/windows/bin/VelmorLauncher.exe
  if [ $# -eq 0 ]; then
    ctest --preset "$preset"
    ran=1
    continue
  fi
  # A -L, -LE, -R or -E given to ctest replaces the preset's filter of that
  # kind instead of narrowing it, so the tests both select are named instead.
  both=$(LC_ALL=C comm -12 <(ctest --preset "$preset" -N | test_names | LC_ALL=C sort) \
                          <(cd "$dir" && ctest -N "$@" | test_names | LC_ALL=C sort))
  if [ -z "$both" ]; then
    echo "test.sh: the arguments select none of the tests of the preset $preset: skipped"
    continue
  fi
  names=$(sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$both" | paste -sd'|')
  ctest --preset "$preset" "$@" -R "^($names)\$"
  ran=1
done
if [ $ran -eq 0 ]; then
  echo "test.sh: the arguments '$*' select no test in any folder (${presets[*]})" >&2
  exit 1
fi
if [ -n "$launcher" ]; then
  echo "SHA-256 of the launcher:"
  sha256sum "$launcher"
fi
