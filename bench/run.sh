#!/usr/bin/env bash
# bench/run.sh [--pairs N] [--wait-ms N] [--launches N] [--startup-only 1]
# Builds what the benchmark needs, runs the driver under Wine in a private
# win64 prefix with an X display from Xvfb, prints the table and writes it as
# JSON to <build>/bench/results.json. VELMOR_PRESET picks the build (a preset
# of CMakePresets.json: default, or clang for the launcher Clang compiles).
# Not a test: nothing here runs under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/presets.sh
preset=${VELMOR_PRESET:-default}
have_cmake || scripts/install-deps.sh
preset_check bench/run.sh configure "$preset" || exit 2
scripts/install-deps.sh
# The nested Windows build reads this too; the machine is shared.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}

# Figures of a tree that does not build are figures of some older launcher
# or of none: a failed build ends the run.
build=$(preset_query "$preset" binaryDir)
cmake --preset "$preset" || { echo "bench: configuring the preset $preset failed; nothing measured" >&2; exit 1; }
cmake --build --preset "$preset" || { echo "bench: the build failed; nothing measured" >&2; exit 1; }

bin=$(cd "$build/windows/bin" && pwd)
# VELMOR_LAUNCHER_EXE measures a launcher built elsewhere against these floors.
launcher=${VELMOR_LAUNCHER_EXE:-$bin/VelmorLauncher.exe}
if [ ! -f "$launcher" ]; then
  echo "bench: the build made no $launcher; nothing measured" >&2
  exit 1
fi
bench=$(mkdir -p "$build/bench" && cd "$build/bench" && pwd)
prefix=$bench/wine64
work=$bench/work
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# The launcher's folder as a user would have it: the program, Velmor.jar
# beside it and a Java runtime whose javaw.exe is the benchmark's stand-in.
# All three are measured stripped, as they would ship.
rm -rf "$work"
mkdir -p "$work/jre/bin"
# The floors that do the launcher's work step by step, in their order.
steps=(VelmorFloorRuntime VelmorFloorRegistry VelmorFloorForm VelmorFloorFonts VelmorFloorAppWindow)
step_args=()
for floor in VelmorFloor VelmorFloorStyled "${steps[@]}"; do
  i686-w64-mingw32-strip -o "$work/$floor.exe" "$bin/$floor.exe"
done
for floor in "${steps[@]}"; do step_args+=(--step "$(winpath "$work/$floor.exe")"); done
cp "$bin/VelmorBenchChild.exe" "$work/jre/bin/javaw.exe"
: > "$work/Velmor.jar"
i686-w64-mingw32-strip -o "$work/VelmorLauncher.exe" "$launcher"

export WINEDEBUG=-all WINEPREFIX=$prefix
tree="commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD 2>/dev/null || echo ' with changes')"
# Start-up times follow the machine's load; the table says what it was.
export VELMOR_BENCH_MACHINE="$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(wine --version), $tree, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
args=(--floor "$(winpath "$work/VelmorFloor.exe")" --styled-floor "$(winpath "$work/VelmorFloorStyled.exe")" "${step_args[@]}"
      --launcher "$(winpath "$work/VelmorLauncher.exe")" --work "$(winpath "$work")" --java-home "$(winpath "$work/jre")"
      --json "$(winpath "$bench/results.json")" "$@")
screen=$bench/xvfb
trap 'scripts/wine-prefix.sh stop "$prefix" win64 >/dev/null 2>&1 || true; scripts/xvfb.sh stop "$screen"' EXIT
# The prefix is made on the same display as the run: its desktop process
# starts with the prefix and must be able to show windows. It is ended before
# Xvfb goes, or it complains about the lost connection.
echo "bench: making a fresh win64 prefix in $prefix" >&2
scripts/xvfb.sh start "$screen" >/dev/null
scripts/xvfb.sh run "$screen" bash -c '
  prefix=$1 driver=$2; shift 2
  scripts/wine-prefix.sh create "$prefix" win64 >/dev/null
  wine "$driver" "$@"; status=$?
  scripts/wine-prefix.sh stop "$prefix" win64
  exit $status' bench "$prefix" "$bin/VelmorBench.exe" "${args[@]}"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "results: $bench/results.json"
