#!/usr/bin/env bash
# release.sh [--no-tests] [--sign CERT.pfx [--url URL] [--timestamp URL]]
#            [--jar PATH [--app-version N.N.N.N] [--name NAME] [--publisher NAME]
#             [--upgrade-code GUID] [--help-link URL] [--about-link URL]]
# Makes the release of the commit checked out, which must have no uncommitted
# changes: builds everything afresh in the folder of the CMake preset
# "release", runs the end-to-end suites under Wine against that launcher
# (unless --no-tests: then only the launcher is built), and writes dist/
# afresh:
#   dist/VelmorLauncher-<version>.zip  VelmorLauncher.exe and README.txt
#   dist/VelmorLauncher.exe            the same executable, on its own
#   dist/NAME-<app version>.msi        with --jar: the installer of the
#                                      application, that jar and the launcher
#                                      (scripts/msi.sh, docs/installer.md)
#   dist/SHA256SUMS                    the SHA-256 of them all (sha256sum -c)
# The version is the one written in resources/Version.h. The installer's
# options go to scripts/msi.sh: the application's version (default: the
# launcher's), name and publisher (default: Velmor), the upgrade code, which
# a product keeps for ever (and which any other name needs), and the help and
# about addresses that Add/Remove Programs shows (default: none).
# One commit gives the same bytes every time: the launcher's build is
# reproducible, and the zip lists its files in a fixed order, with the
# commit's time, fixed permissions and no extra attributes.
# --sign signs the launcher with Authenticode (scripts/sign.sh: the password
# from the file named by VELMOR_SIGN_PASSWORD_FILE, or VELMOR_SIGN_PASSWORD),
# dated with the commit's time, so that one commit signed twice with one
# certificate gives the same bytes too; --url puts a web address into the
# signature, --timestamp URL has that time-stamp authority countersign it
# (needs a network). The SHA-256 of the unsigned launcher is printed as well:
# removing the signature gives exactly those bytes back. The installer holds
# the signed launcher and is signed in turn, dated the same.
set -euo pipefail
usage() {
  echo "usage: scripts/release.sh [--no-tests] [--sign CERT.pfx [--url URL] [--timestamp URL]]" \
       "[--jar PATH [--app-version N.N.N.N] [--name NAME] [--publisher NAME] [--upgrade-code GUID]" \
       "[--help-link URL] [--about-link URL]] | --help"
  echo "(what each does: the top of scripts/release.sh and docs/shipping.md)"
}
# A word it does not take, or one without its value: the usage, and nothing done.
fail_usage() { echo "release.sh: $*" >&2; usage >&2; exit 2; }
tests=yes cert='' sign_args=() jar='' msi_args=() app_name=Velmor
app_version=
while [ $# -gt 0 ]; do
  case $1 in
    --sign|--url|--timestamp|--jar|--app-version|--name|--publisher|--upgrade-code|--help-link|--about-link)
      [ $# -ge 2 ] || fail_usage "$1 needs a value" ;;&
    -h|--help) usage; exit 0 ;;
    --no-tests) tests=no; shift ;;
    --sign) cert=$2; shift 2 ;;
    --url|--timestamp) sign_args+=("$1" "$2"); shift 2 ;;
    --jar) jar=$2; shift 2 ;;
    --app-version) app_version=$2; msi_args+=(--version "$2"); shift 2 ;;
    --name) app_name=$2; msi_args+=("$1" "$2"); shift 2 ;;
    --publisher|--upgrade-code|--help-link|--about-link) msi_args+=("$1" "$2"); shift 2 ;;
    *) fail_usage "unknown argument '$1'" ;;
  esac
done
if [ -z "$cert" ] && [ ${#sign_args[@]} -gt 0 ]; then fail_usage "--url and --timestamp need --sign"; fi
if [ -z "$jar" ] && [ ${#msi_args[@]} -gt 0 ]; then fail_usage "the installer's options need --jar"; fi
if [ -n "$jar" ]; then
  [ -f "$jar" ] || { echo "$0: no jar $jar" >&2; exit 1; }
  jar=$(realpath "$jar")
fi
if [ -n "$cert" ]; then
  [ -f "$cert" ] || { echo "$0: no certificate file $cert" >&2; exit 1; }
  cert=$(realpath "$cert")
  # Found out now, not after the build.
  if [ -z "${VELMOR_SIGN_PASSWORD_FILE:-}" ] && [ -z "${VELMOR_SIGN_PASSWORD+set}" ]; then
    echo "$0: set VELMOR_SIGN_PASSWORD_FILE (a file holding the certificate's password) or VELMOR_SIGN_PASSWORD" >&2
    exit 1
  fi
  if [ -n "${VELMOR_SIGN_PASSWORD_FILE:-}" ]; then
    VELMOR_SIGN_PASSWORD_FILE=$(realpath "$VELMOR_SIGN_PASSWORD_FILE")
  fi
fi
cd "$(dirname "$0")/.."

# A release is a commit: anything not committed would be in the build but in
# no commit.
if [ -n "$(git status --porcelain)" ]; then
  echo "$0: the work tree has uncommitted changes; commit or stash them first:" >&2
  git status --short >&2
  exit 1
fi
version=$(scripts/version.sh)
commit=$(git rev-parse HEAD)
commit_time=$(git log -1 --format=%ct HEAD)

scripts/install-deps.sh
source scripts/presets.sh
build=$(preset_query release binaryDir)
rm -rf "$build"
cmake --preset release
if [ $tests = yes ]; then
  cmake --build --preset release
  ctest --preset release
else
  cmake --build --preset release --target windows
fi
built=$build/windows/bin/VelmorLauncher.exe

package=$build/package
mkdir -p "$package"
if [ -n "$cert" ]; then
  scripts/sign.sh --time "$commit_time" "${sign_args[@]}" "$cert" "$built" "$package/VelmorLauncher.exe"
else
  cp "$built" "$package/VelmorLauncher.exe"
fi
# For the people who install it; CRLF, for any Windows text editor.
sed 's/$/\r/' >"$package/README.txt" <<EOF
Velmor Launcher $version

VelmorLauncher.exe starts Velmor: it finds the Java runtime installed on the
computer and runs Velmor.jar with it, hidden.

Where it goes
  Put VelmorLauncher.exe in the folder that holds Velmor.jar, and point the
  shortcuts at it. It needs nothing else beside it: no DLLs, no settings.
  Prefer a folder that users cannot write to, such as one under Program Files.

What it needs
  Windows 7 or later, 32- or 64-bit.
  A Java runtime registered by its installer under
  HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment (as Java 8
  and earlier register themselves); on 64-bit Windows a 32-bit runtime is
  preferred. Without one the window says that Java was not found, and
  Start Velmor stays disabled.

Checking the download
  SHA256SUMS, published beside the zip, holds the SHA-256 of the zip and of
  VelmorLauncher.exe; compare with, in a command prompt:
    certutil -hashfile VelmorLauncher.exe SHA256
  A signed launcher shows its signer in the file's Properties, under
  Digital Signatures, or in PowerShell:
    Get-AuthenticodeSignature .\\VelmorLauncher.exe
EOF
names=(VelmorLauncher.exe README.txt)
for name in "${names[@]}"; do
  chmod 0644 "$package/$name"
  touch -d "@$commit_time" "$package/$name"
done

rm -rf dist
mkdir dist
dist=$PWD/dist
zip_name=VelmorLauncher-$version.zip
# zip stores local times: UTC makes them the same on every machine. -X leaves
# out the owner and extra time fields, -D the folder entries.
(cd "$package" && TZ=UTC zip -X -D -q "$dist/$zip_name" "${names[@]}")
cp -p "$package/VelmorLauncher.exe" dist/
outputs=("$zip_name" VelmorLauncher.exe)
if [ -n "$jar" ]; then
  msi_name=$app_name-${app_version:-$version}.msi
  msi_sign=()
  [ -z "$cert" ] || msi_sign=(--sign "$cert" "${sign_args[@]}")
  scripts/msi.sh --jar "$jar" --launcher "$package/VelmorLauncher.exe" --time "$commit_time" \
    "${msi_args[@]}" "${msi_sign[@]}" "dist/$msi_name"
  outputs+=("$msi_name")
fi
(cd dist && sha256sum "${outputs[@]}" >SHA256SUMS)

echo
echo "Velmor Launcher $version, commit $commit ($(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M:%S UTC'))"
for file in "${outputs[@]}" SHA256SUMS; do
  printf 'wrote dist/%-28s %9d bytes\n' "$file" "$(stat -c %s "dist/$file")"
done
echo "SHA-256:"
sed 's/^/  /' dist/SHA256SUMS
if [ -n "$cert" ]; then
  echo "  $(sha256sum "$built" | cut -d' ' -f1)  VelmorLauncher.exe before signing ($(stat -c %s "$built") bytes)"
fi
