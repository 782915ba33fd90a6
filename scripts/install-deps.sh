#!/usr/bin/env bash
# Installs what the builds and tests need, from Debian's packages. Does
# nothing when everything is already there.
set -euo pipefail
case $#:${1:-} in
  0:) ;;
  1:-h|1:--help) echo "usage: scripts/install-deps.sh: installs the Debian packages the builds and tests need (with sudo), if missing"; exit 0 ;;
  *) echo "install-deps.sh: takes no arguments, not '$*'" >&2
     echo "usage: scripts/install-deps.sh | --help" >&2; exit 2 ;;
esac
# The LLVM version is the one cmake/LlvmVersion.cmake names for the builds.
llvm=$(sed -n 's/^set(VELMOR_LLVM_MAJOR \([0-9][0-9]*\))$/\1/p' "$(dirname "$0")/../cmake/LlvmVersion.cmake")
[ -n "$llvm" ] || { echo "$0: no set(VELMOR_LLVM_MAJOR N) in cmake/LlvmVersion.cmake" >&2; exit 1; }
packages=(cmake ninja-build g++ make googletest libgtest-dev
          mingw-w64 g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth imagemagick xdotool x11-utils
          "clang-$llvm" "lld-$llvm" "llvm-$llvm" "libclang-rt-$llvm-dev" "clang-tidy-$llvm" cppcheck
          osslsigncode openssl zip unzip wixl msitools python3-olefile)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
# The workflow lint runs on Node.js with npm. A machine that has both already,
# from whichever package, keeps them: another nodejs package may bundle npm,
# which Debian's npm package would then conflict with.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
