#!/usr/bin/env bash
# deep-folder.sh WORK RUNNER PREFIX EXE [ARGS...]
# Runs EXE through RUNNER (scripts/wine-run.sh) in PREFIX, from a copy in a
# folder under WORK (one per prefix) whose Windows path is 300 characters or
# longer: a program installed that deep must still know its whole path. The
# folder goes afterwards.
set -euo pipefail
usage() { echo "usage: $0 WORK RUNNER PREFIX EXE [ARGS...]" >&2; exit 2; }
case ${1:-} in -h|--help) sed -n 2,6p "$0" | cut -c3-; exit 0 ;; -*) usage ;; esac
[ $# -ge 4 ] || usage
work=$1 runner=$2 prefix=$3 exe=$4
shift 4
[ -f "$exe" ] || { echo "$0: no program $exe" >&2; exit 1; }
work=$(realpath -m "$work")/$(basename "$prefix")
dir=$work
# Wine shows a Linux path as Z: followed by it.
while [ $((${#dir} + 2)) -lt 300 ]; do dir="$dir/a folder with a rather long name"; done
rm -rf "$work"
mkdir -p "$dir"
trap 'rm -rf "$work"' EXIT
cp "$exe" "$dir/"
echo "running from a folder of $((${#dir} + 2)) characters"
"$runner" "$prefix" "$dir/$(basename "$exe")" "$@"
