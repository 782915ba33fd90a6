#!/usr/bin/env bash
# release_test.sh SOURCE_DIR CERT_DIR WORK_DIR
# Runs scripts/release.sh as a shipper would, in a clean clone of SOURCE_DIR
# made in WORK_DIR (changes not yet committed in SOURCE_DIR go into one more
# commit there, so that the tree as it is gets tested), with the throwaway
# certificate in CERT_DIR. Its end-to-end suites are left out (--no-tests):
# the test run runs them against the same sources already.
#   - the script refuses a work tree with a change not committed;
#   - two signed runs (the password once from a variable, once from a file)
#     write the same bytes: zip, launcher, checksums;
#   - the zip holds the launcher and README.txt, in that order, dated with
#     the commit, with fixed permissions and no extra fields, and is named
#     after the version in resources/Version.h; SHA256SUMS checks out;
#   - the signature verifies with the test authority, and without it the
#     launcher is byte for byte the one of an unsigned run;
#   - with --jar each run writes the installer Velmor-<version>.msi too,
#     listed in SHA256SUMS, the same bytes in both signed runs, its
#     signature verifying, holding the jar and the run's launcher.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 SOURCE_DIR CERT_DIR WORK_DIR" >&2; exit 2; }
source_dir=$(cd "$1" && git rev-parse --show-toplevel)
cert_dir=$(cd "$2" && pwd)
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
clone=$work/clone
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

git clone --quiet --no-hardlinks "$source_dir" "$clone"
git -C "$clone" checkout --quiet --detach "$(git -C "$source_dir" rev-parse HEAD)"
if [ -n "$(git -C "$source_dir" status --porcelain)" ]; then
  echo "committing the uncommitted changes of $source_dir in the clone"
  export GIT_DIR=$clone/.git GIT_WORK_TREE=$source_dir
  (cd "$source_dir" && git add -A &&
     git -c user.name="Release test" -c user.email=release-test@velmor.invalid \
       commit --quiet -m "Uncommitted changes, for the release test")
  unset GIT_DIR GIT_WORK_TREE
  git -C "$clone" reset --quiet --hard
fi
[ -z "$(git -C "$clone" status --porcelain)" ] || { git -C "$clone" status --short; echo "the clone is not clean"; exit 1; }
version=$("$clone/scripts/version.sh" "$clone")
zip_name=VelmorLauncher-$version.zip
msi_name=Velmor-$version.msi
jar=$work/Velmor.jar
printf 'PK stand-in jar for the release test\n' >"$jar"
commit_time=$(git -C "$clone" log -1 --format=%ct)

# release.sh RUN_NAME ARGS...: one run in the clone; dist/ is kept as WORK_DIR/RUN_NAME.
release() {
  local name=$1; shift
  echo "== release.sh $*"
  local started=$SECONDS
  "$clone/scripts/release.sh" "$@"
  echo "== $((SECONDS - started)) s"
  mv "$clone/dist" "$work/$name"
}

touch "$clone/uncommitted.txt"
if "$clone/scripts/release.sh" --no-tests >"$work/refused.log" 2>&1; then
  fail "release.sh accepted a work tree with an uncommitted file"
elif ! grep -q "uncommitted changes" "$work/refused.log"; then
  cat "$work/refused.log"; fail "release.sh failed, but not for the uncommitted file"
fi
rm "$clone/uncommitted.txt"

VELMOR_SIGN_PASSWORD=$(cat "$cert_dir/signer.password") \
  release signed --no-tests --sign "$cert_dir/signer.pfx" --url https://velmor.example/ --jar "$jar"
VELMOR_SIGN_PASSWORD_FILE=$cert_dir/signer.password \
  release signed-again --no-tests --sign "$cert_dir/signer.pfx" --url https://velmor.example/ --jar "$jar"
release unsigned --no-tests --jar "$jar"

for run in signed unsigned; do
  dist=$work/$run
  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "$run: SHA256SUMS does not check out"
  [ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | tr '\n' ' ')" = "$zip_name VelmorLauncher.exe $msi_name " ] ||
    fail "$run: SHA256SUMS covers $(cut -d' ' -f3 "$dist/SHA256SUMS" | tr '\n' ' ')"
  [ -f "$dist/$zip_name" ] || { fail "$run: no $zip_name in $(ls "$dist")"; continue; }
  # The members in order, with permissions, the flag of extra fields ("x"
  # when there are some: -X leaves them out) and times as unzip shows them,
  # in UTC; zip rounds times up to even seconds.
  listing=$(TZ=UTC unzip -Z -T "$dist/$zip_name" | awk '/^-/ {print $1, $5, $7, $8}' | tr '\n' ' ')
  stamp=$(TZ=UTC date -d "@$(( (commit_time + 1) / 2 * 2 ))" +%Y%m%d.%H%M%S)
  expected="-rw-r--r-- b- $stamp VelmorLauncher.exe -rw-r--r-- t- $stamp README.txt "
  [ "$listing" = "$expected" ] || fail "$run: the zip lists $listing, not $expected"
  unzip -p "$dist/$zip_name" VelmorLauncher.exe | cmp - "$dist/VelmorLauncher.exe" ||
    fail "$run: the zip's launcher is not dist/VelmorLauncher.exe"
  unzip -p "$dist/$zip_name" README.txt | grep -q "Velmor Launcher $version" ||
    fail "$run: README.txt does not name version $version"
  [ -f "$dist/$msi_name" ] || { fail "$run: no $msi_name in $(ls "$dist")"; continue; }
  rm -rf "$work/extracted"
  mkdir "$work/extracted"
  (cd "$work/extracted" && msiextract "$dist/$msi_name" >/dev/null) || fail "$run: msiextract cannot read $msi_name"
  installed=$(find "$work/extracted" -type f -printf '%P\n' | sort | tr '\n' ' ')
  [ "$installed" = "Program Files/Velmor/Velmor.jar Program Files/Velmor/VelmorLauncher.exe " ] ||
    fail "$run: $msi_name installs $installed"
  cmp -s "$work/extracted/Program Files/Velmor/Velmor.jar" "$jar" || fail "$run: $msi_name holds another jar"
  cmp -s "$work/extracted/Program Files/Velmor/VelmorLauncher.exe" "$dist/VelmorLauncher.exe" ||
    fail "$run: $msi_name holds another launcher than dist/VelmorLauncher.exe"
done

for file in "$zip_name" VelmorLauncher.exe "$msi_name" SHA256SUMS; do
  cmp "$work/signed/$file" "$work/signed-again/$file" || fail "two signed releases of one commit differ in $file"
done
osslsigncode verify -CAfile "$cert_dir/ca.pem" -in "$work/signed/VelmorLauncher.exe" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; fail "the released launcher's signature does not verify"; }
osslsigncode verify -CAfile "$cert_dir/ca.pem" -in "$work/signed/$msi_name" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; fail "the released installer's signature does not verify"; }
for run in signed unsigned; do
  printf '%s %s: %d bytes, sha256 %s\n' "$run" "$msi_name" "$(stat -c %s "$work/$run/$msi_name")" \
    "$(sha256sum "$work/$run/$msi_name" | cut -d' ' -f1)"
done
osslsigncode remove-signature -in "$work/signed/VelmorLauncher.exe" -out "$work/signature-removed.exe" >/dev/null
cmp "$work/signature-removed.exe" "$work/unsigned/VelmorLauncher.exe" ||
  fail "without its signature the signed release's launcher is not the unsigned release's"

[ $failures -eq 0 ] || exit 1
rm -rf "$clone"
echo "release.sh: the same bytes twice, signed and verified; unsigned = signed minus its signature"
