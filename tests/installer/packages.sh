#!/usr/bin/env bash
# packages.sh BIN_DIR CERT_DIR UPGRADE_CODE OTHER_UPGRADE_CODE OUT_DIR
# Builds the packages that the installer tests install, with scripts/msi.sh,
# from the built launcher (BIN_DIR) and stand-in jars that differ:
#   Velmor-1.0.0.0.msi, Velmor-1.0.0.1.msi (the fourth field only),
#   Velmor-1.0.0.0-rebuilt.msi (1.0.0.0 again, with another jar),
#   Velmor-1.0.0.0-signed.msi, signed with the test run's certificate
#   (CERT_DIR, from tests/release/make-certificate.sh), and
#   Other-1.0.0.0.msi, a second product (OTHER_UPGRADE_CODE) named and
#   published outside ASCII, with help and about links.
# On the way it checks what the tests under Wine cannot see: a second build
# gives the same bytes, every package keeps Windows Installer's table rules
# (packaging/check-msi.py, each rule shown to catch a broken package),
# msi.sh refuses what would make a broken package, the signed package
# verifies against the test authority and not after one changed byte, and
# sign.sh said that it checked the package by its content. Then puts the
# packages, the jars, the launcher they hold, the test program and the
# javaw.exe stand-in into OUT_DIR.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 BIN_DIR CERT_DIR UPGRADE_CODE OTHER_UPGRADE_CODE OUT_DIR" >&2; exit 2; }
bin=$(cd "$1" && pwd) cert_dir=$2 upgrade_code=$3 other_upgrade_code=$4 out=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
msi=$root/scripts/msi.sh
check=$root/packaging/check-msi.py
rm -rf "$out"
mkdir -p "$out"
work=$out/work
mkdir "$work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
time=1700000000
other_name='Velmör Société'

build() {  # JAR VERSION OUT [msi.sh options]
  local jar=$1 version=$2 package=$3
  shift 3
  "$msi" --jar "$out/$jar" --launcher "$bin/VelmorLauncher.exe" --version "$version" --time $time "$@" "$package"
}
for version in 1.0.0.0 1.0.0.1; do
  printf 'PK stand-in jar of Velmor %s\n' "$version" >"$out/Velmor-$version.jar"
  build "Velmor-$version.jar" "$version" "$out/Velmor-$version.msi" --upgrade-code "$upgrade_code"
done
printf 'PK stand-in jar of Velmor 1.0.0.0, rebuilt\n' >"$out/Velmor-1.0.0.0-rebuilt.jar"
build Velmor-1.0.0.0-rebuilt.jar 1.0.0.0 "$out/Velmor-1.0.0.0-rebuilt.msi" --upgrade-code "$upgrade_code"
printf 'PK stand-in jar of the other product\n' >"$out/Other-1.0.0.0.jar"
build Other-1.0.0.0.jar 1.0.0.0 "$out/Other-1.0.0.0.msi" --name "$other_name" --publisher "$other_name" \
  --upgrade-code "$other_upgrade_code" --help-link https://example.com/help --about-link https://example.com/
build Velmor-1.0.0.0.jar 1.0.0.0 "$work/again.msi" --upgrade-code "$upgrade_code" >/dev/null
cmp "$out/Velmor-1.0.0.0.msi" "$work/again.msi" || fail "two builds of one package differ"
# Wine does not show or log a launch condition's message: read it here.
message="A newer version of Velmor is already installed. Uninstall it first to install this older one."
[ "$(msiinfo export "$out/Velmor-1.0.0.0.msi" LaunchCondition | grep -cF "$message")" -eq 2 ] ||
  fail "the downgrade checks do not both give the message: $message"
printf 'package: %d bytes, sha256 %s\n' "$(stat -c %s "$out/Velmor-1.0.0.0.msi")" \
  "$(sha256sum "$out/Velmor-1.0.0.0.msi" | cut -d' ' -f1)"

packages=("$out"/Velmor-1.0.0.0.msi "$out"/Velmor-1.0.0.1.msi "$out"/Velmor-1.0.0.0-rebuilt.msi "$out"/Other-1.0.0.0.msi)
"$check" "${packages[@]}" || fail "the packages break Windows Installer's rules"
# Every change of content is another product, so Windows installs it as a major upgrade.
products=$(for package in "${packages[@]}"; do msiinfo export "$package" Property | grep '^ProductCode'; done)
[ "$(sort -u <<<"$products" | wc -l)" -eq ${#packages[@]} ] || fail "packages of different content share a product code"
# The icon is the launcher's icon group: the package does not carry the launcher twice.
[ "$(stat -c %s "$out/Velmor-1.0.0.0.msi")" -lt "$(($(stat -c %s "$bin/VelmorLauncher.exe") * 3 / 2))" ] ||
  fail "the package is larger than one launcher and a half"

# Each rule, broken once: the checker names it. An edit is a sed script on
# the exported table; the package a copy of Velmor-1.0.0.0.msi.
canary() {  # RULE TABLE SED [PACKAGE]
  local rule=$1 table=$2 edit=$3 good=${4:-$out/Velmor-1.0.0.0.msi} broken=$work/broken.msi
  cp "$good" "$broken"
  (cd "$work" && msiinfo export broken.msi "$table" | sed "$edit" >"$table.idt" && msibuild broken.msi -i "$table.idt") ||
    { fail "canary $rule: cannot edit $table"; return; }
  if [ "$(content "$good" "$table")" = "$(content "$broken" "$table")" ]; then
    fail "canary $rule ($table: $edit): the edit changed nothing"
  else
    check_canary "$rule" "$table: $edit" "$broken"
  fi
}
content() { { msiinfo export "$1" "$2"; msiinfo extract "$1" Icon.Velmor.ico; } | sha256sum; }
check_canary() {  # RULE WHAT PACKAGE...
  local rule=$1 what=$2
  shift 2
  if "$check" "$@" >"$work/check.log"; then
    fail "canary $rule ($what): the checker passed the broken package"
  elif ! grep -q "^$rule: " "$work/check.log"; then
    cat "$work/check.log"; fail "canary $rule ($what): the checker did not name the rule"
  fi
}
same='{11111111-2222-3333-4444-555555555555}'
canary codes Property 's/^\(ProductCode\t\)\(.*\)/\1\L\2/'
canary component-codes Component "s/^\\(Jar\\t\\){[^}]*}/\\1$same/; s/^\\(Launcher\\t\\){[^}]*}/\\1$same/"
canary key-paths Component 's/^\(Jar\t.*\t\)Velmor\.jar\r$/\1VelmorLauncher.exe\r/'
canary shortcut Shortcut 's/\tLauncher\t\[#/\tJar\t[#/'
canary file-names File 's/\t[^\t|]*|VelmorLauncher\.exe\t/\tVelmorLauncher.exe\t/'
canary upgrade Upgrade 's/\t513\t/\t1\t/'
canary upgrade InstallExecuteSequence 's/^RemoveExistingProducts\t\t1401/RemoveExistingProducts\t\t6601/'
canary secure-properties Property 's/INSTALLDIR;//'
canary file-version File '/^VelmorLauncher\.exe\t/s/\t[0-9.]*\t[0-9]*\t512\t/\t\t\t512\t/'
# The whole launcher as the icon, as the package once held it.
# (The export writes the icon's stream into Icon/, the import reads it back.)
cp "$out/Velmor-1.0.0.0.msi" "$work/broken.msi"
(cd "$work" && msiinfo export broken.msi Icon >Icon.idt && cp "$bin/VelmorLauncher.exe" Icon/Icon.Velmor.ico &&
  msibuild broken.msi -i Icon.idt)
check_canary icon "the launcher as the icon" "$work/broken.msi"
# The other product's summary in UTF-8, as msibuild writes it unless given the
# code page's bytes: Windows would show it garbled.
cp "$out/Other-1.0.0.0.msi" "$work/broken.msi"
(cd "$work" && msiinfo export broken.msi _SummaryInformation | iconv -f cp1252 -t utf-8 >_SummaryInformation.idt &&
  msibuild broken.msi -i _SummaryInformation.idt)
check_canary codepage "the other product's summary in UTF-8" "$work/broken.msi"
# Across packages: a rebuild with another jar under the product code of the
# first; a second product with Velmor's component codes.
code=$(msiinfo export "$out/Velmor-1.0.0.0.msi" Property | sed -n 's/^ProductCode\t//p' | tr -d '\r')
cp "$out/Velmor-1.0.0.0-rebuilt.msi" "$work/broken.msi"
(cd "$work" && msiinfo export broken.msi Property | sed "s/^ProductCode\t.*/ProductCode\t$code\r/" >Property.idt &&
  msibuild broken.msi -i Property.idt)
check_canary product-code "the rebuild with the first's product code" "$out/Velmor-1.0.0.0.msi" "$work/broken.msi"
msiinfo export "$out/Velmor-1.0.0.0.msi" Component >"$work/Component.idt"
cp "$out/Other-1.0.0.0.msi" "$work/broken.msi"
(cd "$work" && msibuild broken.msi -i Component.idt)
check_canary component-sharing "the other product with Velmor's components" "$out/Velmor-1.0.0.0.msi" "$work/broken.msi"

# What msi.sh refuses, before anything is built, and why.
refused() {  # MESSAGE msi.sh options...
  local message=$1
  shift
  if "$msi" --jar "$out/Velmor-1.0.0.0.jar" --launcher "$bin/VelmorLauncher.exe" --time $time "$@" \
       "$work/refused.msi" >/dev/null 2>"$work/refused.log"; then
    fail "msi.sh built a package with: $*"
  elif ! grep -qF -- "$message" "$work/refused.log"; then
    cat "$work/refused.log"; fail "msi.sh refused ($*) without saying: $message"
  fi
  [ ! -e "$work/refused.msi" ] || fail "msi.sh left a package after refusing: $*"
}
refused "needs --upgrade-code" --name Other
refused "another product needs its own" --name Other --upgrade-code 6b1d9e40-3c7a-4f85-a2e6-0d94c1b57f28
refused "more than one Windows code page" --name 'Ωμέγα 東京' --upgrade-code "$other_upgrade_code"
refused "must not hold" --name 'Velmor [beta]' --upgrade-code "$other_upgrade_code"
refused "must not hold" --publisher 'Velmor {x}'
refused "is not an http:// or https:// address" --help-link 'javascript:alert(1)'
refused "is not an http:// or https:// address" --about-link 'https://example.com/a b'

signed=$out/Velmor-1.0.0.0-signed.msi
VELMOR_SIGN_PASSWORD_FILE=$cert_dir/signer.password build Velmor-1.0.0.0.jar 1.0.0.0 "$signed" \
  --upgrade-code "$upgrade_code" --sign "$cert_dir/signer.pfx" | tee "$work/sign.log"
grep -q "checked the package by its content" "$work/sign.log" || fail "sign.sh did not check the package by its content"
verify() { osslsigncode verify -CAfile "$1" -in "$2" >"$work/verify.log" 2>&1; }
verify "$cert_dir/ca.pem" "$signed" || { cat "$work/verify.log"; fail "the signed package does not verify"; }
verify "$cert_dir/other-ca.pem" "$signed" && fail "the signed package verifies with an unrelated authority"
# One byte of the file table's stream changed: the package's content, not its container.
cp "$signed" "$work/tampered.msi"
offset=$(grep -obaF 'VelmorLauncher.exe' "$signed" | head -1 | cut -d: -f1)
[ -n "$offset" ] || fail "found no file name in the signed package"
printf 'W' | dd of="$work/tampered.msi" bs=1 seek="${offset:-0}" conv=notrunc status=none
cmp -s "$signed" "$work/tampered.msi" && fail "the byte at $offset was not changed"
if verify "$cert_dir/ca.pem" "$work/tampered.msi"; then
  fail "the package with byte $offset changed still verifies"
elif ! grep -q MISMATCH "$work/verify.log"; then
  cat "$work/verify.log"; fail "verification of the changed package failed, but not on its digest"
fi
printf 'signed package: %d bytes, sha256 %s\n' "$(stat -c %s "$signed")" "$(sha256sum "$signed" | cut -d' ' -f1)"

[ $failures -eq 0 ] || exit 1
rm -rf "$work"
cp "$bin/VelmorLauncher.exe" "$bin/installer_tests.exe" "$bin/javaw.exe" "$out/"
