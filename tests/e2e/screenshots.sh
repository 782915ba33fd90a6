#!/usr/bin/env bash
# screenshots.sh PREFIX BINDIR ARTIFACTS: pictures of the launcher's window,
# with a Java home found and with none, at 96 and 144 dpi. Wine draws the
# window frame only inside a virtual desktop, so each picture runs the
# launcher in one and captures the X screen.
set -euo pipefail
source "$(dirname "$0")/../../scripts/wine-faults.sh"
prefix=$1 bindir=$2 artifacts=$3
export WINEPREFIX=$prefix WINEDEBUG=-all
mkdir -p "$artifacts"
work=$(mktemp -d)
cp "$bindir/VelmorLauncher.exe" "$work/"
printf 'PK' >"$work/Velmor.jar"
launcher="Z:${work//\//\\}\\VelmorLauncher.exe"
jre='HKLM\Software\JavaSoft\Java Runtime Environment'

clear_java() {
  for view in 32 64; do wine reg delete "$jre" /f /reg:$view >/dev/null 2>&1 || true; done
}
restore() {
  clear_java
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null
}
trap 'restore; rm -rf "$work"' EXIT

shot() {  # name dpi found|missing
  local name=$1 dpi=$2 outcome=$3
  clear_java
  if [ "$outcome" = found ]; then
    wine reg add "$jre" /v CurrentVersion /d 1.8 /f /reg:32 >/dev/null
    wine reg add "$jre\\1.8" /v JavaHome /d 'C:\Program Files\Java\jre1.8.0_401' /f /reg:32 >/dev/null
  fi
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  WINEDEBUG=$WINE_FAULT_CHANNELS wine explorer "/desktop=$name,800x600" "$launcher" >"$work/$name.log" 2>&1 &
  local desktop=$!
  sleep 6
  import -window root -crop 800x600+0+0 "$artifacts/$name.png"
  wine taskkill /f /im VelmorLauncher.exe >/dev/null 2>&1 || true
  for _ in $(seq 50); do kill -0 "$desktop" 2>/dev/null || break; sleep 0.1; done
  kill "$desktop" 2>/dev/null || true
  wait "$desktop" 2>/dev/null || true
  test -s "$artifacts/$name.png"
  wine_faults "$work/$name.log" "the launcher for $name"
  echo "saved $artifacts/$name.png"
}

shot launcher-found-96dpi 96 found
shot launcher-missing-96dpi 96 missing
shot launcher-found-144dpi 144 found
shot launcher-missing-144dpi 144 missing
