#!/usr/bin/env bash
# bench/split.sh [--runs N]
# Where start-up goes inside each program: the styled floor, the floor that
# does the launcher's work and the launcher, as bench/run.sh last laid them
# out in <build>/bench/work, each started N times (default 12) in turn in a
# private win64 prefix, with Wine's +timestamp and +relay channels on a few
# calls (RelayInclude below) and +loaddll. bench/split.py cuts each trace
# into phases between the calls and prints the minimum and the median of
# each phase. Relay tracing slows the traced calls a little; the phases
# between them are the programs' own. VELMOR_PRESET picks the build as for
# bench/run.sh. Builds nothing, and is no test.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=12
while [ $# -gt 0 ]; do
  case $1 in
    --runs) [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || { echo "split: --runs takes a positive number" >&2; exit 2; }
            runs=$2; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "split: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
done
case ${VELMOR_PRESET:-default} in
  default) build=build ;;
  clang) build=build-clang ;;
  *) echo "split: VELMOR_PRESET must be default or clang" >&2; exit 2 ;;
esac
work=$build/bench/work
programs=(VelmorFloorStyled VelmorFloorAppWindow VelmorLauncher)
for program in "${programs[@]}"; do
  [ -f "$work/$program.exe" ] || { echo "split: no $work/$program.exe: run bench/run.sh first" >&2; exit 1; }
done
prefix=$(mkdir -p "$build/bench" && cd "$build/bench" && pwd)/wine64-split
traces=$(cd "$build/bench" && pwd)/traces
rm -rf "$traces"
mkdir -p "$traces"
trap 'scripts/wine-prefix.sh stop "$prefix" win64 >/dev/null 2>&1 || true' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  prefix=$1 work=$2 traces=$3 runs=$4; shift 4
  scripts/wine-prefix.sh create "$prefix" win64 >/dev/null
  export WINEPREFIX=$prefix WINEDEBUG=-all
  calls="kernel32.GetStartupInfoW;user32.LoadIconW;user32.LoadCursorW;user32.RegisterClassExW;user32.CreateWindowExW"
  calls="$calls;kernel32.FindResourceW;user32.GetDC;advapi32.RegOpenKeyExW;advapi32.RegCloseKey"
  calls="$calls;user32.ShowWindow;user32.WaitMessage;user32.GetMessageW"
  wine reg add "HKCU\\Software\\Wine\\Debug" /v RelayInclude /d "$calls" /f >/dev/null
  # A Java runtime where the launcher looks first, as bench/run.sh registers it.
  key="HKLM\\Software\\JavaSoft\\Java Runtime Environment"
  wine reg add "$key" /v CurrentVersion /d 1.8 /f /reg:32 >/dev/null
  wine reg add "$key\\1.8" /v JavaHome /d "Z:${work//\//\\}\\jre" /f /reg:32 >/dev/null
  for run in $(seq 1 "$runs"); do
    for program in "$@"; do
      # Each program shows its window and idles; after 3 s it is ended.
      WINEDEBUG=+timestamp,+relay,+loaddll timeout 3 wine "$work/$program.exe" >/dev/null \
        2>"$traces/$program-$run.txt" || true
    done
  done
  scripts/wine-prefix.sh stop "$prefix" win64' split "$prefix" "$(cd "$work" && pwd)" "$traces" "$runs" "${programs[@]}"
python3 bench/split.py "$traces"/*.txt
