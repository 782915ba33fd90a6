#!/usr/bin/env bash
# msi.sh --jar PATH --launcher EXE [--version N.N.N.N] [--name NAME]
#        [--publisher NAME] [--upgrade-code GUID] [--time UNIX_TIME]
#        [--sign CERT.pfx [--url URL] [--timestamp URL]] OUT.msi
# Builds the Windows Installer package of an application started by the
# launcher (packaging/Velmor.wxs, compiled by wixl): a per-machine install of
# EXE and the jar side by side into Program Files\NAME (the 32-bit folder on
# 64-bit Windows), a Start-menu shortcut NAME to the launcher, and an entry in
# Add/Remove Programs without modify or repair.
#   --version       the application's version (default: the launcher's, from
#                   resources/Version.h); up to four fields, 255.255.65535.65535
#   --name          product, folder and shortcut name (default Velmor)
#   --publisher     shown in Add/Remove Programs (default Velmor)
#   --upgrade-code  the product's identity across versions: choose it once and
#                   never change it, or Windows takes a new version for
#                   another product and keeps both
#   --time          the time of the files and of the package (default: the
#                   commit's time)
#   --sign          signs the package as scripts/sign.sh signs the launcher,
#                   dated --time (password: VELMOR_SIGN_PASSWORD_FILE or
#                   VELMOR_SIGN_PASSWORD)
# The same inputs give the same bytes: the product code is derived from the
# upgrade code and the version, the component codes are fixed in the .wxs,
# the files carry --time, and the summary (package code, times) is rewritten
# after wixl, which fills it with a random code and the clock.
set -euo pipefail
usage() {
  echo "usage: scripts/msi.sh --jar PATH --launcher EXE [--version N.N.N.N] [--name NAME] [--publisher NAME]" \
       "[--upgrade-code GUID] [--time UNIX_TIME] [--sign CERT.pfx [--url URL] [--timestamp URL]] OUT.msi | --help"
  echo "(what each does: the top of scripts/msi.sh and docs/installer.md)"
}
# A word it does not take, or one without its value: the usage, and nothing done.
fail_usage() { echo "msi.sh: $*" >&2; usage >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
# Velmor's own; a shipper of another product passes theirs.
default_upgrade_code=6B1D9E40-3C7A-4F85-A2E6-0D94C1B57F28
jar='' launcher='' version='' name=Velmor publisher=Velmor upgrade_code=$default_upgrade_code time='' cert=''
sign_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --jar|--launcher|--version|--name|--publisher|--upgrade-code|--time|--sign|--url|--timestamp)
      [ $# -ge 2 ] || fail_usage "$1 needs a value" ;;&
    -h|--help) usage; exit 0 ;;
    --jar) jar=$2; shift 2 ;;
    --launcher) launcher=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --publisher) publisher=$2; shift 2 ;;
    --upgrade-code) upgrade_code=$2; shift 2 ;;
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
[[ $upgrade_code =~ ^\{?([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\}?$ ]] ||
  die "upgrade code '$upgrade_code' is not a GUID"
upgrade_code=${BASH_REMATCH[1]^^}
# Names end up in a folder, a shortcut and registry keys.
[[ $name =~ ^[A-Za-z0-9][A-Za-z0-9\ ._-]*$ ]] || die "name '$name' must be letters, digits, blanks, '.', '_' or '-'"
[ -n "$publisher" ] && ! printf '%s' "$publisher" | grep -q '[][\\/"<>$]' || die "publisher '$publisher' must not hold \\ / \" < > \$ [ ]"
if [ -z "$time" ]; then time=$(git -C "$root" log -1 --format=%ct HEAD); fi
[[ $time =~ ^[0-9]+$ ]] || die "time '$time' is not a Unix time"

python=/usr/bin/python3  # Debian's, with python3-olefile
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
guid() { "$python" -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$@"; }
product_code=$(guid "$upgrade_code" "product $version")

stage=$work/stage
mkdir "$stage"
cp "$launcher" "$stage/VelmorLauncher.exe"
cp "$jar" "$stage/Velmor.jar"
for file in "$stage"/*; do chmod 0644 "$file"; touch -d "@$time" "$file"; done
# wixl takes file sources relative to the folder it runs in; the cabinet
# stores the files' times as local times, so UTC makes them the same everywhere.
(cd "$stage" && TZ=UTC wixl -a x86 -D "Name=$name" -D "Publisher=$publisher" -D "Version=$version" \
   -D "SortableVersion=$sortable" -D "UpgradeCode=$upgrade_code" -D "ProductCode=$product_code" \
   -o "$work/built.msi" "$root/packaging/Velmor.wxs") >"$work/log" 2>&1 || { cat "$work/log" >&2; die "wixl failed"; }

# wixl drops IncludeMaximum (512) from the row that finds older versions to
# remove (the lines end in CR LF): without it a version that differs only in the fourth field would
# be installed beside the other. The row of the downgrade check (OnlyDetect,
# 2) stays as it is.
msiinfo export "$work/built.msi" Upgrade >"$work/Upgrade.idt"
awk -F'\t' 'BEGIN { OFS = "\t" } NR > 3 && $7 == "WIX_UPGRADE_DETECTED\r" { $5 = $5 + 512; n++ } { print }
            END { if (n != 1) exit 1 }' "$work/Upgrade.idt" >"$work/Upgrade.fixed.idt" ||
  die "found no upgrade row for older versions in the built package"
mv "$work/Upgrade.fixed.idt" "$work/Upgrade.idt"
(cd "$work" && msibuild built.msi -i Upgrade.idt) || die "msibuild could not import the upgrade table"

# The summary: both times from --time, and a package code derived from the
# package itself (read with a placeholder code in place).
summary() {
  "$python" - "$@" <<'EOF'
import struct, sys, uuid, olefile
path, unix_time, code = sys.argv[1], int(sys.argv[2]), sys.argv[3]
name = "\x05SummaryInformation"
ole = olefile.OleFileIO(path, write_mode=True)
data = bytearray(ole.openstream(name).read())
section = struct.unpack_from("<I", data, 44)[0]
count = struct.unpack_from("<I", data, section + 4)[0]
filetime = (unix_time + 11644473600) * 10000000
seen = set()
for i in range(count):
    pid, offset = struct.unpack_from("<II", data, section + 8 + 8 * i)
    at = section + offset
    kind = struct.unpack_from("<I", data, at)[0]
    if pid in (12, 13):  # created, last saved: VT_FILETIME
        assert kind == 64, kind
        struct.pack_into("<Q", data, at + 4, filetime)
        seen.add(pid)
    elif pid == 9:  # the package code: VT_LPSTR "{GUID}" and its null
        assert kind == 30, kind
        size = struct.unpack_from("<I", data, at + 4)[0]
        text = ("{%s}" % code).encode("ascii") + b"\0"
        assert size == len(text), size
        data[at + 8:at + 8 + size] = text
        seen.add(pid)
if seen != {9, 12, 13}:
    sys.exit("summary information without package code or times: %s" % sorted(seen))
ole.write_stream(name, bytes(data))
ole.close()
EOF
}
summary "$work/built.msi" "$time" 00000000-0000-0000-0000-000000000000 || die "could not rewrite the summary information"
package_code=$(guid "$upgrade_code" "package $(sha256sum "$work/built.msi" | cut -d' ' -f1)")
summary "$work/built.msi" "$time" "$package_code" || die "could not rewrite the summary information"

if [ -n "$cert" ]; then
  "$root/scripts/sign.sh" --time "$time" "${sign_args[@]}" "$cert" "$work/built.msi" "$work/signed.msi"
  mv "$work/signed.msi" "$work/built.msi"
fi
mkdir -p "$(dirname "$out")"
mv "$work/built.msi" "$out"
echo "$name $version: $out (product code {$product_code}, package code {$package_code})"
