#!/usr/bin/env bash
# packages.sh BIN_DIR CERT_DIR UPGRADE_CODE OUT_DIR
# Builds the packages that the installer tests install, with scripts/msi.sh,
# from the built launcher (BIN_DIR) and two stand-in jars that differ:
#   Velmor-1.0.0.0.msi, Velmor-1.0.0.1.msi (the fourth field only), and
#   Velmor-1.0.0.0-signed.msi, signed with the test run's certificate
#   (CERT_DIR, from tests/release/make-certificate.sh).
# On the way it checks what the tests under Wine cannot see: a second build
# gives the same bytes, the signed package verifies against the test
# authority and not after one changed byte, and sign.sh said that it checked
# the package by its content. Then puts the packages, the jars, the launcher
# they hold, the test program and the javaw.exe stand-in into OUT_DIR.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 BIN_DIR CERT_DIR UPGRADE_CODE OUT_DIR" >&2; exit 2; }
bin=$1 cert_dir=$2 upgrade_code=$3 out=$4
msi=$(cd "$(dirname "$0")/../../scripts" && pwd)/msi.sh
rm -rf "$out"
mkdir -p "$out"
work=$out/work
mkdir "$work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
time=1700000000

for version in 1.0.0.0 1.0.0.1; do
  printf 'PK stand-in jar of Velmor %s\n' "$version" >"$out/Velmor-$version.jar"
  "$msi" --jar "$out/Velmor-$version.jar" --launcher "$bin/VelmorLauncher.exe" --version "$version" \
    --upgrade-code "$upgrade_code" --time $time "$out/Velmor-$version.msi"
done
"$msi" --jar "$out/Velmor-1.0.0.0.jar" --launcher "$bin/VelmorLauncher.exe" --version 1.0.0.0 \
  --upgrade-code "$upgrade_code" --time $time "$work/again.msi" >/dev/null
cmp "$out/Velmor-1.0.0.0.msi" "$work/again.msi" || fail "two builds of one package differ"
# Wine does not show or log a launch condition's message: read it here.
message="A newer version of Velmor is already installed. Uninstall it first to install this older one."
[ "$(msiinfo export "$out/Velmor-1.0.0.0.msi" LaunchCondition | grep -cF "$message")" -eq 2 ] ||
  fail "the downgrade checks do not both give the message: $message"
printf 'package: %d bytes, sha256 %s\n' "$(stat -c %s "$out/Velmor-1.0.0.0.msi")" \
  "$(sha256sum "$out/Velmor-1.0.0.0.msi" | cut -d' ' -f1)"

signed=$out/Velmor-1.0.0.0-signed.msi
VELMOR_SIGN_PASSWORD_FILE=$cert_dir/signer.password \
  "$msi" --jar "$out/Velmor-1.0.0.0.jar" --launcher "$bin/VelmorLauncher.exe" --version 1.0.0.0 \
  --upgrade-code "$upgrade_code" --time $time --sign "$cert_dir/signer.pfx" "$signed" | tee "$work/sign.log"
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
