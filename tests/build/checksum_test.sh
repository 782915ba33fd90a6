#!/usr/bin/env bash
# checksum_test.sh PECHECKSUM BIN_DIR gcc|clang
# The PE checksums of the built Windows programs in BIN_DIR:
#   - the launcher's header holds its checksum, whichever linker made it;
#   - a copy with the field zeroed fails the check, and pechecksum writes
#     back exactly the launcher's bytes;
#   - after GNU ld (gcc), every program's header already holds what
#     pechecksum computes, and pechecksum changes no byte of any;
#   - a file that is not a PE image is refused and left as it was.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PECHECKSUM BIN_DIR gcc|clang" >&2; exit 2; }
tool=$1 bin=$2 compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

launcher=$bin/VelmorLauncher.exe
[ -f "$launcher" ] || { echo "no $launcher: build first"; exit 1; }
"$tool" --check "$launcher" || fail "the launcher's header does not hold its checksum"

# The field's place, from the headers: e_lfanew + 24 + 64.
pe=$(od -An -tu4 -j 60 -N4 "$launcher" | tr -d ' ')
cp "$launcher" "$work/zeroed.exe"
dd if=/dev/zero of="$work/zeroed.exe" bs=1 seek=$((pe + 88)) count=4 conv=notrunc status=none
cmp -s "$launcher" "$work/zeroed.exe" && fail "the launcher's checksum was 0 already"
"$tool" --check "$work/zeroed.exe" 2>/dev/null && fail "--check passed a zeroed checksum"
"$tool" "$work/zeroed.exe"
cmp "$launcher" "$work/zeroed.exe" || fail "the checksum written is not the launcher's"

if [ "$compiler" = gcc ]; then
  programs=0
  for exe in "$bin"/*.exe; do
    [ -f "$exe" ] || continue
    programs=$((programs + 1))
    "$tool" --check "$exe" || fail "$(basename "$exe"): GNU ld's checksum is not ours"
    cp "$exe" "$work/copy.exe"
    "$tool" "$work/copy.exe"
    cmp -s "$exe" "$work/copy.exe" || fail "$(basename "$exe"): pechecksum changed GNU ld's output"
  done
  [ $programs -gt 1 ] || fail "found $programs programs in $bin"
  echo "GNU ld and pechecksum agree on $programs programs"
fi

printf 'MZ, but nothing more' >"$work/not-pe.exe"
cp "$work/not-pe.exe" "$work/not-pe.orig"
if "$tool" "$work/not-pe.exe" 2>"$work/err"; then
  fail "pechecksum took a file that is not a PE image"
else
  grep -q "not-pe.exe: the file ends" "$work/err" || { cat "$work/err"; fail "no reason given for refusing the file"; }
fi
cmp -s "$work/not-pe.exe" "$work/not-pe.orig" || fail "pechecksum changed a file it refused"
[ $failures -eq 0 ]
