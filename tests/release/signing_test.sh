#!/usr/bin/env bash
# signing_test.sh CERT_DIR BIN_DIR SIGNED_BIN_DIR
# Signs the built launcher (BIN_DIR/VelmorLauncher.exe) through
# scripts/sign.sh with the test run's throwaway certificate (CERT_DIR, from
# make-certificate.sh) and checks the signature: it verifies against the
# test authority and not against an unrelated one, names the product with a
# SHA-256 digest, fails once one byte of the file changes, and comes off
# again leaving the unsigned bytes; a second signing at the same time gives
# the same bytes. A package is checked by its content: one whose shipped
# files a signer changed must fail. Then puts the signed launcher beside
# copies of the end-to-end program and the javaw.exe stand-in in
# SIGNED_BIN_DIR, where the end-to-end suites run against it.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 CERT_DIR BIN_DIR SIGNED_BIN_DIR" >&2; exit 2; }
cert_dir=$1 bin=$2 signed_bin=$3
sign=$(cd "$(dirname "$0")/../../scripts" && pwd)/sign.sh
rm -rf "$signed_bin"
work=$signed_bin.work
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
verify() { osslsigncode verify -CAfile "$1" -in "$2" >"$work/verify.log" 2>&1; }

unsigned=$bin/VelmorLauncher.exe
signed=$work/VelmorLauncher.exe
time=1700000000
VELMOR_SIGN_PASSWORD=$(cat "$cert_dir/signer.password") \
  "$sign" --url https://velmor.example/ --time $time "$cert_dir/signer.pfx" "$unsigned" "$signed"
echo "unsigned: $(stat -c %s "$unsigned") bytes, signed: $(stat -c %s "$signed") bytes"

if verify "$cert_dir/ca.pem" "$signed"; then
  for line in "Text description: Velmor Launcher" "URL description: https://velmor.example/" \
              "Message digest algorithm  : SHA256" "Signature verification: ok"; do
    grep -qF "$line" "$work/verify.log" || fail "the signature does not show \"$line\""
  done
else
  cat "$work/verify.log"; fail "the signed launcher does not verify with the test authority"
fi
# The check that follows means something only if verification looks at who signed.
verify "$cert_dir/other-ca.pem" "$signed" && fail "the signed launcher verifies with an unrelated authority"

# One byte in the middle of the file (the code), changed.
cp "$signed" "$work/tampered.exe"
offset=$(( $(stat -c %s "$signed") / 2 ))
byte=$(od -An -tu1 -j $offset -N1 "$signed" | tr -d ' ')
printf '%b' "\\$(printf '%03o' $(( byte ^ 0x01 )))" | dd of="$work/tampered.exe" bs=1 seek=$offset conv=notrunc status=none
cmp -s "$signed" "$work/tampered.exe" && fail "the byte at $offset was not changed"
if verify "$cert_dir/ca.pem" "$work/tampered.exe"; then
  fail "the launcher with byte $offset changed still verifies"
elif ! grep -q MISMATCH "$work/verify.log"; then
  cat "$work/verify.log"; fail "verification of the changed launcher failed, but not on its digest"
fi

osslsigncode remove-signature -in "$signed" -out "$work/unsigned-again.exe" >/dev/null
cmp "$unsigned" "$work/unsigned-again.exe" || fail "without its signature the launcher is not the unsigned one"

VELMOR_SIGN_PASSWORD_FILE=$cert_dir/signer.password \
  "$sign" --url https://velmor.example/ --time $time "$cert_dir/signer.pfx" "$unsigned" "$work/signed-again.exe"
cmp "$signed" "$work/signed-again.exe" || fail "signing again at the same time gives other bytes"

# A package cannot come back byte for byte, so sign.sh compares its content:
# signed as it is, the check passes; signed by a signer that changes a
# shipped file on the way (a byte of the cabinet stream, which no table
# shows), it must fail. The package is named relative to the folder sign.sh
# is started in, as a user would name it.
printf 'PK stand-in jar\n' >"$work/Velmor.jar"
"$(dirname "$sign")/msi.sh" --jar "$work/Velmor.jar" --launcher "$unsigned" --time $time "$work/package.msi" >/dev/null
mkdir "$work/tampering"
ln -s "$(cd "$(dirname "$0")" && pwd)/tampering-signer.sh" "$work/tampering/osslsigncode"
# sign_package NAME [VAR=VALUE...]: signs into NAME.msi with that environment.
sign_package() {
  local name=$1
  shift
  (cd "$work" && env VELMOR_SIGN_PASSWORD_FILE="$cert_dir/signer.password" "$@" \
    "$sign" --time $time "$cert_dir/signer.pfx" package.msi "$name.msi") >"$work/$name.log" 2>&1
}
if ! sign_package honest; then
  cat "$work/honest.log"; fail "signing the package failed"
elif ! grep -q "checked the package by its content" "$work/honest.log"; then
  cat "$work/honest.log"; fail "sign.sh did not check the package by its content"
fi
if sign_package tampered PATH="$work/tampering:$PATH" VELMOR_REAL_OSSLSIGNCODE="$(command -v osslsigncode)"; then
  fail "a package whose shipped files changed while it was signed passed the content check"
elif ! grep -q "does not hold the tables and streams" "$work/tampered.log"; then
  cat "$work/tampered.log"; fail "signing the changed package failed, but not on its content"
fi

[ $failures -eq 0 ] || exit 1
mkdir -p "$signed_bin"
cp "$signed" "$bin/e2e_tests.exe" "$bin/javaw.exe" "$signed_bin/"
rm -rf "$work"
echo "signed launcher and the end-to-end program in $signed_bin"
