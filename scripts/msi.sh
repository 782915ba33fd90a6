#!/usr/bin/env bash
# msi.sh --jar PATH --launcher EXE [--version N.N.N.N] [--name NAME]
#        [--publisher NAME] [--upgrade-code GUID] [--help-link URL]
#        [--about-link URL] [--time UNIX_TIME]
#        [--sign CERT.pfx [--url URL] [--timestamp URL]] OUT.msi
# Builds the Windows Installer package of an application started by the
# launcher (packaging/Velmor.wxs, compiled by wixl, finished by
# packaging/finish-msi.py): a per-machine install of EXE and the jar side by
# side into Program Files\NAME (the 32-bit folder on 64-bit Windows; INSTALLDIR
# on msiexec's command line chooses another, which later versions keep), a
# Start-menu shortcut NAME to the launcher, and an entry in Add/Remove
# Programs without modify or repair.
#   --version       the application's version (default: the launcher's, from
#                   resources/Version.h); up to four fields, 255.255.65535.65535
#   --name          product, folder and shortcut name (default Velmor); any
#                   other name needs its own --upgrade-code
#   --publisher     shown in Add/Remove Programs (default Velmor)
#   --upgrade-code  the product's identity across versions: choose it once and
#                   never change it, or Windows takes a new version for
#                   another product and keeps both
#   --help-link, --about-link
#                   the support and the product's web addresses that
#                   Add/Remove Programs offers (default: none)
#   --time          the time of the files and of the package (default: the
#                   commit's time)
#   --sign          signs the package as scripts/sign.sh signs the launcher,
#                   dated --time (password: VELMOR_SIGN_PASSWORD_FILE or
#                   VELMOR_SIGN_PASSWORD)
# Names may hold letters outside ASCII when one Windows code page holds them
# all (the package's database is written in it).
# Every package is checked against Windows Installer's table rules
# (packaging/check-msi.py) before it is signed.
# The same inputs give the same bytes, and other inputs another product: the
# component codes are derived from the upgrade code, the product code from
# everything the package holds, the package code from the package; the files
# carry --time, and the summary's times are rewritten after wixl, which takes
# them from the clock.
set -euo pipefail
usage() {
  echo "usage: scripts/msi.sh --jar PATH --launcher EXE [--version N.N.N.N] [--name NAME] [--publisher NAME]" \
       "[--upgrade-code GUID] [--help-link URL] [--about-link URL] [--time UNIX_TIME]" \
       "[--sign CERT.pfx [--url URL] [--timestamp URL]] OUT.msi | --help"
  echo "(what each does: the top of scripts/msi.sh and docs/installer.md)"
}
# A word it does not take, or one without its value: the usage, and nothing done.
fail_usage() { echo "msi.sh: $*" >&2; usage >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
# Velmor's own; a shipper of another product passes theirs.
default_upgrade_code=6B1D9E40-3C7A-4F85-A2E6-0D94C1B57F28
jar='' launcher='' version='' name=Velmor publisher=Velmor upgrade_code='' time='' cert='' help_link='' about_link=''
sign_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --jar|--launcher|--version|--name|--publisher|--upgrade-code|--help-link|--about-link|--time|--sign|--url|--timestamp)
      [ $# -ge 2 ] || fail_usage "$1 needs a value" ;;&
    -h|--help) usage; exit 0 ;;
    --jar) jar=$2; shift 2 ;;
    --launcher) launcher=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --publisher) publisher=$2; shift 2 ;;
    --upgrade-code) upgrade_code=$2; shift 2 ;;
    --help-link) help_link=$2; shift 2 ;;
    --about-link) about_link=$2; shift 2 ;;
    --time) time=$2; shift 2 ;;
    --sign) cert=$2; shift 2 ;;
    --url|--timestamp) sign_args+=("$1" "$2"); shift 2 ;;
    -*) fail_usage "unknown option '$1'" ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || fail_usage "one OUT.msi after the options, not ${#}${*:+: $*}"
[ -n "$jar" ] && [ -n "$launcher" ] || fail_usage "--jar and --launcher are needed"
if [ -z "$cert" ] && [ ${#sign_args[@]} -gt 0 ]; then fail_usage "--url and --timestamp need --sign"; fi
out=$1
die() { echo "$0: $*" >&2; exit 1; }
[ -f "$jar" ] || die "no jar $jar"
[ -f "$launcher" ] || die "no launcher $launcher"
[ -z "$cert" ] || [ -f "$cert" ] || die "no certificate file $cert"
if [ -z "$version" ]; then
  version=$("$root/scripts/version.sh")
fi
# Windows Installer's limits: 255.255.65535, and the fourth field a 16-bit number too.
IFS=. read -r -a fields <<<"$version"
[[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] && [ "${fields[0]}" -le 255 ] && [ "${fields[1]:-0}" -le 255 ] &&
  [ "${fields[2]:-0}" -le 65535 ] && [ "${fields[3]:-0}" -le 65535 ] ||
  die "version '$version' is not N[.N[.N[.N]]] within 255.255.65535.65535"
sortable=$(printf '%05d.%05d.%05d.%05d' "$((10#${fields[0]}))" "$((10#${fields[1]:-0}))" "$((10#${fields[2]:-0}))" "$((10#${fields[3]:-0}))")
# A product of another name is another product: with Velmor's upgrade code
# it would take Velmor's place (and Velmor its place) on every install.
if [ -z "$upgrade_code" ]; then
  [ "$name" = Velmor ] ||
    die "--name '$name' needs --upgrade-code: the default is Velmor's own, and another product that used it would replace Velmor, and be replaced by it"
  upgrade_code=$default_upgrade_code
fi
[[ $upgrade_code =~ ^\{?([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\}?$ ]] ||
  die "upgrade code '$upgrade_code' is not a GUID"
upgrade_code=${BASH_REMATCH[1]^^}
[ "$name" = Velmor ] || [ "$upgrade_code" != "$default_upgrade_code" ] ||
  die "--name '$name' with Velmor's upgrade code: another product needs its own"
# Names end up in a folder, a shortcut, registry keys and messages that
# Windows Installer formats ([...] and {...} would be read as references).
bad_chars='[][{}\\/:*?"<>|$[:cntrl:]]'
[[ -n $name && ! $name =~ $bad_chars && ! $name =~ ^[\ .] && ! $name =~ [\ .]$ ]] ||
  die "name '$name' must not hold \\ / : * ? \" < > | \$ [ ] { }, nor begin or end with a blank or '.'"
[[ -n $publisher && ! $publisher =~ $bad_chars ]] ||
  die "publisher '$publisher' must not hold \\ / : * ? \" < > | \$ [ ] { }"
for link in "$help_link" "$about_link"; do
  [ -z "$link" ] || [[ $link =~ ^https?://[^][{}\ \"\<\>\$[:cntrl:]]+$ ]] ||
    die "link '$link' is not an http:// or https:// address without blanks, quotes, <>, \$, [] or {}"
done
if [ -z "$time" ]; then time=$(git -C "$root" log -1 --format=%ct HEAD); fi
[[ $time =~ ^[0-9]+$ ]] || die "time '$time' is not a Unix time"
python=/usr/bin/python3  # Debian's, with python3-olefile
finish=$root/packaging/finish-msi.py
# wixl cannot write text outside ASCII, and Windows Installer reads a
# database in one code page: refuse now what no code page holds.
codepage=$("$python" "$finish" codepage "$name" "$publisher" 2>/dev/null) ||
  die "name '$name' and publisher '$publisher' need letters of more than one Windows code page"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
guid() { "$python" -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$@"; }

stage=$work/stage
mkdir "$stage"
cp "$launcher" "$stage/VelmorLauncher.exe"
cp "$jar" "$stage/Velmor.jar"
info=$("$python" "$finish" launcher "$launcher" "$stage/Velmor.ico") || die "could not read the launcher's icon and version"
read -r launcher_version launcher_language <<<"$info"
for file in "$stage"/*; do chmod 0644 "$file"; touch -d "@$time" "$file"; done
# Placeholders for what wixl cannot write; finish-msi.py puts the names in.
name_placeholder=VelmorProductNamePlaceholder publisher_placeholder=VelmorPublisherPlaceholder
# wixl takes file sources relative to the folder it runs in; the cabinet
# stores the files' times as local times, so UTC makes them the same everywhere.
(cd "$stage" && TZ=UTC wixl -a x86 -D "Name=$name_placeholder" -D "Publisher=$publisher_placeholder" \
   -D "Version=$version" -D "SortableVersion=$sortable" -D "UpgradeCode=$upgrade_code" \
   -D "ProductCode=00000000-0000-0000-0000-000000000000" \
   -D "LauncherComponent=$(guid "$upgrade_code" "component Launcher")" \
   -D "JarComponent=$(guid "$upgrade_code" "component Jar")" \
   -D "VersionMarkComponent=$(guid "$upgrade_code" "component VersionMark")" \
   -D "HelpLink=$help_link" -D "AboutLink=$about_link" \
   -o "$work/built.msi" "$root/packaging/Velmor.wxs") >"$work/log" 2>&1 || { cat "$work/log" >&2; die "wixl failed"; }
codes=$("$python" "$finish" finish "$work/built.msi" --time "$time" --upgrade-code "$upgrade_code" \
    --codepage "$codepage" --replace "$name_placeholder=$name" --replace "$publisher_placeholder=$publisher" \
    --file-version "VelmorLauncher.exe=$launcher_version,$launcher_language") || die "could not finish the package"
read -r product_code package_code <<<"$codes"
# Windows Installer's rules that Wine does not enforce, on every package.
"$python" "$root/packaging/check-msi.py" "$work/built.msi" >&2 || die "the package breaks the rules above"

if [ -n "$cert" ]; then
  "$root/scripts/sign.sh" --time "$time" "${sign_args[@]}" "$cert" "$work/built.msi" "$work/signed.msi"
  mv "$work/signed.msi" "$work/built.msi"
fi
mkdir -p "$(dirname "$out")"
mv "$work/built.msi" "$out"
echo "$name $version: $out (product code {$product_code}, package code {$package_code})"
