# Sourced by the scripts that take a preset: what CMakePresets.json says,
# asked of CMake itself (the names) or of cmake/Presets.cmake (the fields),
# so that no script keeps a second list.

# Run rather than sourced, it only says what it is.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  echo "usage: source scripts/presets.sh (it defines functions for other scripts; it is not a command)"
  case $#:${1:-} in 0:|1:-h|1:--help) exit 0 ;; *) exit 2 ;; esac
fi

presets_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# preset_names KIND: the presets of KIND (configure, build, test, workflow),
# one a line, as `cmake --list-presets` lists them.
preset_names() {
  (cd "$presets_root" && cmake --list-presets="$1") | sed -n 's/^  "\([^"]*\)".*/\1/p'
}

# preset_query NAME QUERY [VARIABLE]: see cmake/Presets.cmake.
preset_query() {
  cmake -DPRESET="$1" -DQUERY="$2" ${3:+-DVARIABLE="$3"} -P "$presets_root/cmake/Presets.cmake"
}

# preset_check SCRIPT KIND NAME [NAME...]: fails, naming the presets there
# are, unless NAME is one of them; the other NAMEs are the ones of them that
# SCRIPT takes (all, when none is given).
preset_check() {
  local script=$1 kind=$2 name=$3 valid
  shift 3
  if [ $# -gt 0 ]; then valid=$(printf '%s\n' "$@"); else valid=$(preset_names "$kind"); fi
  grep -qxF -- "$name" <<<"$valid" && return 0
  echo "$script: '$name' is not a preset that $script takes; these are: $(paste -sd' ' <<<"$valid")" >&2
  return 2
}

# have_cmake: whether CMake is there to be asked (not yet on a fresh machine,
# before scripts/install-deps.sh).
have_cmake() { command -v cmake >/dev/null 2>&1; }
