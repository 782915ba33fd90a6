#!/usr/bin/env bash
# scripts_test.sh SOURCE_DIR WORK_DIR
# The command line of every script in scripts/: --help answers with the usage
# and exit code 0, a word the script does not take is refused with exit code
# 2 and named, a preset is checked against the presets CMake lists, and
# none of this installs or builds anything. The scripts run in a copy of the
# tree in which scripts/install-deps.sh only notes that it ran, and cmake and
# ctest are wrapped to note each call: only questions (--list-presets, -P)
# may reach them.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR WORK_DIR" >&2; exit 2; }
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tree" "$work/bin"
tree=$work/tree
cp -r "$source_dir/scripts" "$source_dir/cmake" "$source_dir/CMakePresets.json" "$tree/"
[ ! -f "$source_dir/CMakeUserPresets.json" ] || cp "$source_dir/CMakeUserPresets.json" "$tree/"
cat >"$tree/scripts/install-deps.sh" <<EOF
#!/bin/sh
echo "install-deps.sh \$*" >>"$work/calls"
EOF
for tool in cmake ctest; do
  real=$(command -v $tool)
  cat >"$work/bin/$tool" <<EOF
#!/bin/sh
echo "$tool \$*" >>"$work/calls"
exec "$real" "\$@"
EOF
  chmod +x "$work/bin/$tool"
done
export PATH=$work/bin:$PATH
unset VELMOR_PRESET VELMOR_WINE_ARCH

names() { (cd "$tree" && command cmake --list-presets="$1") | sed -n 's/^  "\([^"]*\)".*/\1/p' | paste -sd' '; }
workflow=$(names workflow) configure=$(names configure)
failures=0
# check NAME EXPECTED_CODE EXPECTED_TEXT COMMAND...: runs COMMAND in the copy
# (with the environment assignments it starts with).
check() {
  local name=$1 code=$2 text=$3 rc=0 asked
  shift 3
  : >"$work/calls"
  (cd "$tree" && env "$@") >"$work/out" 2>&1 </dev/null || rc=$?
  asked=$(grep -v -E '^(cmake --list-presets=[a-z]+|cmake .* -P .*/cmake/Presets\.cmake)$' "$work/calls" || true)
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" "$work/out" || [ -n "$asked" ] ||
     [ -n "$(cd "$tree" && ls -d build* dist 2>/dev/null)" ]; then
    echo "FAIL $name: exit code $rc (expected $code), output (expected to hold '$text'):"
    sed 's/^/  | /' "$work/out"
    [ -z "$asked" ] || { echo "  and it installed or built:"; sed 's/^/  | /' <<<"$asked"; }
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# Every script answers --help and refuses an option it does not know.
for script in "$tree"/scripts/*.sh; do
  # The copy's install-deps.sh is the stand-in; the real one is checked below.
  [ "$(basename "$script")" != install-deps.sh ] || continue
  run=("$script"); [ -x "$script" ] || run=(bash "$script")
  base=scripts/$(basename "$script")
  check "$base --help" 0 usage "${run[@]}" --help
  check "$base --no-such-option" 2 "" "${run[@]}" --no-such-option
done

# name | expected exit code | text the output must hold | command
while IFS='|' read -r name code text command; do
  read -r -a words <<<"$command"
  check "$name" "$code" "$text" "${words[@]}"
done <<EOF
test.sh: a misspelt preset names the ones there are|2|these are: $workflow|scripts/test.sh defualt
test.sh: a preset it does not take|2|'release' is not a preset that test.sh takes|scripts/test.sh release
test.sh: a preset after the options|2|presets come first|scripts/test.sh -R unit clang
test.sh: a filter without its expression|2|-R needs a regular expression|scripts/test.sh -R
test.sh: an option of ctest it does not pass on|2|unknown option '-j'|scripts/test.sh -j 4
run.sh: a preset without a launcher says so|2|the preset host builds no launcher|VELMOR_PRESET=host scripts/run.sh
run.sh: an unknown preset names the ones there are|2|these are: $configure|VELMOR_PRESET=nope scripts/run.sh
run.sh: a prefix kind that is none|2|not win32 or win64|VELMOR_WINE_ARCH=win16 scripts/run.sh --demo
run.sh: two arguments|2|one argument at most|scripts/run.sh --demo --demo
release.sh: a signing option without --sign|2|need --sign|scripts/release.sh --url https://example.invalid
msi.sh: no output named|2|one OUT.msi|scripts/msi.sh --jar a.jar --launcher a.exe
sign.sh: an option without its value|2|--time needs a value|scripts/sign.sh --time
xvfb.sh: start without its folder|2|not a command it takes|scripts/xvfb.sh start
wine-prefix.sh: an architecture that is none|2|not a command it takes|scripts/wine-prefix.sh create $work/p win16
EOF
# The real install-deps.sh: it answers and refuses before it looks at a
# package, so nothing is installed here either.
for args in --help "now"; do
  rc=0; out=$("$source_dir/scripts/install-deps.sh" $args 2>&1) || rc=$?
  expected=0; [ "$args" = --help ] || expected=2
  if [ $rc -ne $expected ] || grep -q installing <<<"$out"; then
    echo "FAIL scripts/install-deps.sh $args: exit code $rc (expected $expected): $out"; failures=$((failures + 1))
  else
    echo "ok   scripts/install-deps.sh $args (the real one)"
  fi
done

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "every script answers --help and refuses what it does not take, building nothing"
