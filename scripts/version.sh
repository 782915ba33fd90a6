#!/usr/bin/env bash
# version.sh [SOURCE_DIR]
# Prints the launcher's version, N.N.N.N, from the four numbers in
# resources/Version.h, the one place it is written; fails when one is missing.
set -euo pipefail
usage() { echo "usage: scripts/version.sh [SOURCE_DIR] | --help: prints the version in SOURCE_DIR/resources/Version.h"; }
case $#:${1:-} in
  1:-h|1:--help) usage; exit 0 ;;
  1:-*|[2-9]*) echo "version.sh: unknown arguments '$*'" >&2; usage >&2; exit 2 ;;
esac
header=${1:-$(dirname "$0")/..}/resources/Version.h
version=
for part in MAJOR MINOR PATCH BUILD; do
  number=$(sed -n "s/^#define VELMOR_VERSION_$part \([0-9][0-9]*\)[[:space:]]*\$/\1/p" "$header")
  [[ $number =~ ^[0-9]+$ ]] || { echo "$0: no '#define VELMOR_VERSION_$part N' in $header" >&2; exit 1; }
  version+=${version:+.}$number
done
echo "$version"
