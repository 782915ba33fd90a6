#!/usr/bin/env bash
# test.sh [PRESET...] [-R REGEX] [-E REGEX] [-L REGEX] [-LE REGEX] [-V|-VV]
# Installs what is missing, then for each workflow preset of CMakePresets.json
# named (default: default clang sanitize, the whole run of CI) runs its steps:
# configures and builds its folder and runs its test preset.
# The options narrow what each preset selects, never widen it: a folder runs
# the tests that both its preset and the options select, and is neither built
# nor run when there are none; the run fails when the options select no test
# in any folder. With the default folder, it ends with the launcher's SHA-256,
# to compare the tested launcher with a release.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/presets.sh

usage() {
  cat <<EOF
usage: scripts/test.sh [PRESET...] [-R REGEX] [-E REGEX] [-L REGEX] [-LE REGEX] [-V|-VV]
  PRESET   a workflow preset of CMakePresets.json (default: default clang sanitize)
  -R, -E   run only the tests whose names match, or do not match, REGEX
  -L, -LE  run only the tests with a label that matches, or with none that matches, REGEX
  -V, -VV  ctest's verbose output
  -h, --help  this text; nothing is installed or built
EOF
  if have_cmake; then
    echo "presets: $(preset_names workflow | paste -sd' ')"
  else
    echo "presets: the workflow presets of CMakePresets.json (cmake --list-presets=workflow, once CMake is installed)"
  fi
}
fail_usage() { echo "test.sh: $*" >&2; usage >&2; exit 2; }

# The words, checked before anything is installed or built.
presets=() filters=() verbose=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) usage; exit 0 ;;
    -R|-E|-L|-LE)
      [ $# -ge 2 ] || fail_usage "$1 needs a regular expression"
      filters+=("$1" "$2"); shift 2 ;;
    -V|-VV) verbose+=("$1"); shift ;;
    -*) fail_usage "unknown option '$1'" ;;
    *)
      [ ${#filters[@]} -eq 0 ] && [ ${#verbose[@]} -eq 0 ] ||
        fail_usage "'$1' after the options: presets come first"
      presets+=("$1"); shift ;;
  esac
done
# The names are CMake's to list; on a fresh machine it comes with the rest.
if [ ${#presets[@]} -gt 0 ] && ! have_cmake; then scripts/install-deps.sh; fi
for preset in "${presets[@]}"; do
  preset_check test.sh workflow "$preset" || exit 2
done
[ ${#presets[@]} -gt 0 ] || presets=(default clang sanitize)
scripts/install-deps.sh

# The names of the tests that `ctest -N ...` lists.
test_names() { sed -n 's/^ *Test *#[0-9]*: //p'; }
# selected TEST_PRESET DIR: the tests that both the preset and the options
# select, as the folder knows them now. (A -L, -LE, -R or -E given to
# `ctest --preset` replaces the preset's filter of that kind instead of
# narrowing it, so the two selections are listed and their common names taken.)
# One listing after the other: the first after a build lists the new Windows
# programs' suites under Wine, in one prefix, which two at once would share.
selected() {
  local by_preset by_options
  # A listing that fails stops the run: an empty one would skip the folder.
  by_preset=$(ctest --preset "$1" -N) || { echo "test.sh: ctest --preset $1 -N failed" >&2; return 1; }
  by_options=$(cd "$2" && ctest -N "${filters[@]}") || { echo "test.sh: ctest -N ${filters[*]} failed in $2" >&2; return 1; }
  by_preset=$(test_names <<<"$by_preset" | LC_ALL=C sort)
  by_options=$(test_names <<<"$by_options" | LC_ALL=C sort)
  LC_ALL=C comm -12 <(printf '%s\n' "$by_preset") <(printf '%s\n' "$by_options") | sed '/^$/d'
}

# Each preset's steps, read from its workflow preset.
declare -A configure_of steps_of test_of dir_of
for preset in "${presets[@]}"; do
  steps=()
  while read -r type name; do
    case $type in
      configure) configure_of[$preset]=$name ;;
      build) steps+=("build:$name") ;;
      test) steps+=("test:$name"); test_of[$preset]=$name ;;
      *) echo "test.sh: the workflow preset $preset has a $type step, which test.sh does not run" >&2; exit 1 ;;
    esac
  done < <(preset_query "$preset" steps)
  [ -n "${test_of[$preset]:-}" ] || { echo "test.sh: the workflow preset $preset runs no test preset" >&2; exit 1; }
  steps_of[$preset]=${steps[*]}
  dir_of[$preset]=$(preset_query "${configure_of[$preset]}" binaryDir)
done

# With options, the folders are chosen before anything is built: configuring
# takes seconds, and CTest then knows every test of the folder, those of a
# program not built yet as one test per program (unit_tests_NOT_BUILT,
# wine.gui.win32) with that program's labels. A folder none of whose tests
# are selected is not built. If that leaves no folder while some are not
# built yet, those are built and asked again, as their tests' full names are
# known only then.
chosen=()
if [ ${#filters[@]} -eq 0 ]; then
  chosen=("${presets[@]}")
else
  unbuilt=()
  for preset in "${presets[@]}"; do
    echo "== $preset: configuring, to choose the folders before building"
    cmake --preset "${configure_of[$preset]}" >/dev/null
    both=$(selected "${test_of[$preset]}" "${dir_of[$preset]}") || exit 1
    if [ -n "$both" ]; then
      chosen+=("$preset")
    elif [ ! -f "${dir_of[$preset]}/.ninja_log" ]; then
      unbuilt+=("$preset")
      echo "test.sh: the options select none of the tests that ${dir_of[$preset]#"$PWD/"}/ lists before its first build: not built"
    else
      echo "test.sh: the options select none of the tests of the preset $preset: not built"
    fi
  done
  if [ ${#chosen[@]} -eq 0 ] && [ ${#unbuilt[@]} -gt 0 ]; then
    echo "test.sh: no folder chosen; building ${unbuilt[*]} to list their tests by name"
    chosen=("${unbuilt[@]}")
  fi
fi

ran=0 launcher=
for preset in "${chosen[@]}"; do
  echo "== $preset"
  dir=${dir_of[$preset]}
  cmake --preset "${configure_of[$preset]}"
  [ "${configure_of[$preset]}" != default ] || launcher=$dir/windows/bin/VelmorLauncher.exe
  for step in ${steps_of[$preset]}; do
    name=${step#*:}
    if [ "${step%%:*}" = build ]; then
      cmake --build --preset "$name"
    elif [ ${#filters[@]} -eq 0 ]; then
      ctest --preset "$name" "${verbose[@]}"
      ran=1
    else
      both=$(selected "$name" "$dir") || exit 1
      if [ -z "$both" ]; then
        echo "test.sh: the options select none of the tests of the preset $preset: skipped"
        continue
      fi
      names=$(sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$both" | paste -sd'|')
      ctest --preset "$name" "${verbose[@]}" "${filters[@]}" -R "^($names)\$"
      ran=1
    fi
  done
done
if [ $ran -eq 0 ]; then
  echo "test.sh: the options '${filters[*]}' select no test in any folder (${presets[*]})" >&2
  exit 1
fi
if [ -n "$launcher" ]; then
  echo "SHA-256 of the launcher:"
  sha256sum "$launcher"
fi
