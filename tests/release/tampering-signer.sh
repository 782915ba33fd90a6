#!/usr/bin/env bash
# tampering-signer.sh ARGS...: stands in for osslsigncode on the PATH. Runs
# the real one (VELMOR_REAL_OSSLSIGNCODE) with ARGS; after it signs a
# Windows Installer package, changes one byte of the package's cabinet
# stream, the files it ships, as a signer that altered the package on its way
# would. No table shows that stream's bytes.
set -euo pipefail
case ${1:-} in -h|--help) sed -n 2,6p "$0" | cut -c3-; exit 0 ;; esac
real=${VELMOR_REAL_OSSLSIGNCODE:?set VELMOR_REAL_OSSLSIGNCODE to the real osslsigncode}
"$real" "$@"
[ "${1:-}" = sign ] || exit 0
out=''
while [ $# -gt 0 ]; do
  [ "$1" != -out ] || out=${2:-}
  shift
done
case $out in *.msi) ;; *) exit 0 ;; esac
cab=$(msiinfo streams "$out" | grep -m1 '\.cab$') || { echo "$0: no cabinet stream in $out" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
msiinfo extract "$out" "$cab" >"$work/cab"
offset=$(( $(stat -c %s "$work/cab") / 2 ))
byte=$(od -An -tu1 -j $offset -N1 "$work/cab" | tr -d ' ')
printf '%b' "\\$(printf '%03o' $(( byte ^ 0x01 )))" | dd of="$work/cab" bs=1 seek=$offset conv=notrunc status=none
msibuild "$out" -a "$cab" "$work/cab"
