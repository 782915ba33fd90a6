#!/usr/bin/env bash
# run.sh [--demo]: builds the launcher and starts it under Wine in a private
# prefix (<build>/run-prefix). With a display ($DISPLAY) the window opens there
# for you to use. Without one it runs on a virtual screen and is driven with
# real mouse clicks (xdotool): with --demo Start is clicked and what the
# started runtime recorded is printed; then a screenshot is saved to
# <build>/artifacts/run-screenshot.png, Exit is clicked and the exit code shown.
# --demo registers a stand-in Java runtime and puts a sample Velmor.jar beside
# a copy of the launcher, so that Start has something to start.
# VELMOR_PRESET picks the build (a configure preset of CMakePresets.json that
# builds the launcher: default, or clang for the launcher Clang compiles),
# VELMOR_WINE_ARCH the prefix (win64 by default, or win32).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/presets.sh
usage() {
  cat <<EOF
usage: scripts/run.sh [--demo]
  --demo      register a stand-in Java runtime and click Start (see docs/running.md)
  -h, --help  this text; nothing is installed or built
environment:
  VELMOR_PRESET     the build whose launcher runs (default: default)
  VELMOR_WINE_ARCH  win64 (default) or win32: the prefix
EOF
}
demo=0
case $# in
  0) ;;
  1)
    case $1 in
      --demo) demo=1 ;;
      -h|--help) usage; exit 0 ;;
      *) echo "run.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac ;;
  *) echo "run.sh: one argument at most, not '$*'" >&2; usage >&2; exit 2 ;;
esac
arch=${VELMOR_WINE_ARCH:-win64}
case $arch in
  win32|win64) ;;
  *) echo "run.sh: VELMOR_WINE_ARCH is '$arch', not win32 or win64" >&2; exit 2 ;;
esac

# The preset is checked before anything is installed or built.
preset=${VELMOR_PRESET:-default}
have_cmake || scripts/install-deps.sh
preset_check run.sh configure "$preset" || exit 2
builds_launcher() { [ "$(preset_query "$1" cache VELMOR_WINDOWS)" != OFF ]; }
if ! builds_launcher "$preset"; then
  with=()
  for p in $(preset_names configure); do builds_launcher "$p" && with+=("$p"); done
  echo "run.sh: the preset $preset builds no launcher (it sets VELMOR_WINDOWS to OFF); these do: ${with[*]}" >&2
  exit 2
fi
build=$(preset_query "$preset" binaryDir)
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
bin=$build/windows/bin
exe=$bin/VelmorLauncher.exe

export WINEPREFIX=$build/run-prefix WINEARCH=$arch WINEDEBUG=-all
# Interrupted, the prefix's Wine processes (and with them the launcher) end too.
stop_prefix() {
  trap - INT TERM
  echo "interrupted: ending the Wine processes of $WINEPREFIX" >&2
  wineserver -k 2>/dev/null || true
  exit "$1"
}
trap 'stop_prefix 130' INT
trap 'stop_prefix 143' TERM
if [ ! -d "$WINEPREFIX" ]; then
  echo "making the Wine prefix $WINEPREFIX ($WINEARCH)"
  wineboot -i </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
fi

if [ $demo -eq 1 ]; then
  demo_dir=$WINEPREFIX/drive_c/velmor-demo
  mkdir -p "$demo_dir/jre/bin" "$demo_dir/app"
  cp "$bin/javaw.exe" "$demo_dir/jre/bin/javaw.exe"
  cp "$exe" "$demo_dir/app/VelmorLauncher.exe"
  echo "sample application for the launcher demo" >"$demo_dir/app/Velmor.jar"
  # The launcher, a 32-bit program, reads the 32-bit registry view first.
  key='HKLM\Software\JavaSoft\Java Runtime Environment'
  wine reg add "$key" /v CurrentVersion /d 1.8 /f /reg:32 >/dev/null
  wine reg add "$key\\1.8" /v JavaHome /d 'C:\velmor-demo\jre' /f /reg:32 >/dev/null
  rm -f "$demo_dir"/jre/bin/javaw-*.log
  exe=$demo_dir/app/VelmorLauncher.exe
  echo "demo: stand-in runtime in C:\\velmor-demo\\jre; each Start writes a javaw-<pid>.log into $demo_dir/jre/bin"
fi
# Windows follow the display of the prefix's first processes: let the ones
# started above (without a display of their own) end before the launcher.
wineserver -w

if [ -n "${DISPLAY:-}" ]; then
  echo "starting $exe"
  set +e
  wine "$exe"
  code=$?
  set -e
  echo "the launcher ended with exit code $code"
  exit $code
fi

mkdir -p "$build/artifacts"
shot=$build/artifacts/run-screenshot.png
echo "no display: running on a virtual screen, driven by mouse clicks"

# Prints what the javaw.exe stand-in recorded about its start (UTF-16 lines
# key=value), with the start flags spelled out.
show_record() {
  local key value flags names
  while IFS='=' read -r key value; do
    case $key in
      commandLine) echo "  command line:      $value" ;;
      currentDirectory) echo "  working directory: $value" ;;
      startupFlags)
        flags=$((16#$value)) names=
        [ $((flags & 0x1)) = 0 ] || names+=" | STARTF_USESHOWWINDOW"
        [ $((flags & 0x40)) = 0 ] || names+=" | STARTF_FORCEONFEEDBACK"
        [ $((flags & 0x100)) = 0 ] || names+=" | STARTF_USESTDHANDLES (none given)"
        echo "  start flags:       0x$value${names:+ = ${names:3}}" ;;
      showWindow)
        if [ "$value" = 0 ]; then echo "  show window:       0 = SW_HIDE (started hidden)"
        else echo "  show window:       $value"; fi ;;
    esac
  done < <(iconv -f UTF-16LE -t UTF-8 "$1")
}

# Runs on the virtual screen. A Wine virtual desktop draws the window's frame
# and caption, which a bare X server without a window manager would leave
# out; its windows are no X windows of their own, so WindowSpot, run in the
# prefix, finds the buttons on that desktop and xdotool clicks them.
drive() {
  local exe=$1 spot=$2 shot=$3 demo=$4 logs=$5
  local caption="Velmor Launcher" code=1 failed=0 log=
  trap 'exit 130' INT TERM
  click() {
    local x y
    read -r x y < <(wine "$spot" velmor spot "$caption" "$1" | tr -d '\r')
    if [ -z "$y" ]; then echo "cannot find \"$1\" on the window" >&2; return 1; fi
    echo "clicking \"$1\" at $x,$y"
    xdotool mousemove "$x" "$y" click 1
  }
  # The desktop fills the virtual screen, whatever size scripts/xvfb.sh gave it.
  local size
  size=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
  wine explorer /desktop=velmor,"$size" "$exe" &
  if ! wine "$spot" velmor spot "$caption" "Exit" >/dev/null; then
    echo "the launcher's window did not appear" >&2
    import -window root "$shot" && echo "screenshot saved to $shot"
    wineserver -k
    return 1
  fi
  # From here on this watches the launcher and gives its exit code when it ends.
  exec 3< <(wine "$spot" velmor exitcode "$caption" | tr -d '\r')
  if [ "$demo" = 1 ]; then
    failed=1
    if click "Start Velmor"; then
      for _ in $(seq 100); do
        log=$(compgen -G "$logs/javaw-*.log" | head -n 1)
        [ -n "$log" ] && break
        sleep 0.1
      done
      if [ -n "$log" ]; then
        failed=0
        echo "the stand-in runtime was started; it recorded (${log##*/}):"
        show_record "$log"
      else
        echo "no runtime was started within 10 seconds of the click" >&2
      fi
    fi
  fi
  sleep 0.5
  import -window root "$shot" && echo "screenshot saved to $shot"
  if click "Exit" && read -r code <&3 && [ -n "$code" ]; then
    echo "the launcher ended with exit code $code"
  else
    echo "the launcher did not end on Exit" >&2
    code=1
  fi
  wineserver -k
  wait
  [ "$failed" = 0 ] || return 1
  return "$code"
}
screen=$build/run-xvfb
stop_screen() { scripts/xvfb.sh stop "$screen"; }
trap 'stop_screen; stop_prefix 130' INT
trap 'stop_screen; stop_prefix 143' TERM
scripts/xvfb.sh start "$screen" >/dev/null
set +e
scripts/xvfb.sh run "$screen" bash -c "$(declare -f show_record drive)"'; drive "$@"' _ \
  "$exe" "$bin/WindowSpot.exe" "$shot" "$demo" "${demo_dir:-}/jre/bin"
code=$?
set -e
stop_screen
exit $code
