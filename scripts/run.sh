#!/usr/bin/env bash
# run.sh [--demo]: builds the launcher and starts it under Wine in a private
# prefix (build/run-prefix). With a display ($DISPLAY) the window opens there;
# without one it runs on a virtual screen and a screenshot is saved to
# build/artifacts/run-screenshot.png.
# --demo registers a stand-in Java runtime and puts a sample Velmor.jar beside
# a copy of the launcher, so that Start has something to start.
# VELMOR_BUILD_DIR picks the build folder (default: build), VELMOR_WINE_ARCH
# the prefix (win64 by default, or win32).
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
case "${1:-}" in
  "") ;;
  --demo) demo=1 ;;
  *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
build=${VELMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
bin=$PWD/$build/windows/bin
exe=$bin/VelmorLauncher.exe

export WINEPREFIX=$PWD/$build/run-prefix WINEARCH=${VELMOR_WINE_ARCH:-win64} WINEDEBUG=-all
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
shot=$PWD/$build/artifacts/run-screenshot.png
echo "no display: running on a virtual screen"
# A virtual desktop draws the window's frame and caption, which a bare X
# server without a window manager would leave out.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  wine explorer /desktop=velmor,1024x768 "$1" &
  sleep 6
  import -window root "$2"
  wineserver -k
  wait' _ "$exe" "$shot"
echo "screenshot saved to $shot"
