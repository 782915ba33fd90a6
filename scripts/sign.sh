#!/usr/bin/env bash
# sign.sh [--url URL] [--timestamp URL] [--time UNIX_TIME] CERT.pfx IN OUT
# Signs a Windows executable or Windows Installer package (.msi) with
# Authenticode (osslsigncode, SHA-256),
# naming the product and, with --url, a web address in the signature.
# The certificate's password comes from the file named by
# VELMOR_SIGN_PASSWORD_FILE or from VELMOR_SIGN_PASSWORD, never from the
# command line, where every user of the machine could read it.
# --timestamp asks a time-stamp authority (RFC 3161) to countersign, so that
# the signature stays valid after the certificate expires; it needs a network
# and is off by default. --time fixes the signing time that the signature
# records (default: now); with the same time and certificate, signing the same
# file again gives the same bytes.
# Fails unless removing the signature again gives IN back: the signed file is
# the input plus a signature, nothing else. An executable must come back
# byte for byte. A package cannot: osslsigncode rewrites its container (the
# same tables and streams laid out anew), so a package is compared by its
# content instead, every table and stream as msidump writes them out.
set -euo pipefail
usage() { echo "usage: scripts/sign.sh [--url URL] [--timestamp URL] [--time UNIX_TIME] CERT.pfx IN OUT | --help"; }
fail_usage() { echo "sign.sh: $*" >&2; usage >&2; exit 2; }
url='' timestamp='' time=''
while [ $# -gt 0 ]; do
  case $1 in
    --url|--timestamp|--time) [ $# -ge 2 ] || fail_usage "$1 needs a value" ;;&
    -h|--help) usage; exit 0 ;;
    --url) url=$2; shift 2 ;;
    --timestamp) timestamp=$2; shift 2 ;;
    --time) time=$2; shift 2 ;;
    -*) fail_usage "unknown option '$1'" ;;
    *) break ;;
  esac
done
[ $# -eq 3 ] || fail_usage "CERT.pfx IN OUT after the options, not '$*'"
cert=$1 in=$2 out=$3
[ -f "$cert" ] || { echo "$0: no certificate file $cert" >&2; exit 1; }
[ -f "$in" ] || { echo "$0: no file $in" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${VELMOR_SIGN_PASSWORD_FILE:-}" ]; then
  passfile=$VELMOR_SIGN_PASSWORD_FILE
  [ -f "$passfile" ] || { echo "$0: VELMOR_SIGN_PASSWORD_FILE names no file: $passfile" >&2; exit 1; }
elif [ -n "${VELMOR_SIGN_PASSWORD+set}" ]; then
  # osslsigncode reads a password from a file only; this one is private to
  # us and removed on exit.
  passfile=$work/password
  (umask 077 && printf '%s' "$VELMOR_SIGN_PASSWORD" >"$passfile")
else
  echo "$0: set VELMOR_SIGN_PASSWORD_FILE (a file holding the certificate's password) or VELMOR_SIGN_PASSWORD" >&2
  exit 1
fi

args=(-pkcs12 "$cert" -readpass "$passfile" -h sha256 -n "Velmor Launcher")
[ -z "$url" ] || args+=(-i "$url")
[ -z "$timestamp" ] || args+=(-ts "$timestamp")
[ -z "$time" ] || args+=(-time "$time")
rm -f "$out"
# A compound file, as every Windows Installer package is.
kind=exe
[ "$(od -An -tx1 -N8 "$in" | tr -d ' \n')" != d0cf11e0a1b11ae1 ] || kind=msi
if ! osslsigncode sign "${args[@]}" -in "$in" -out "$work/signed.$kind" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  echo "$0: signing $in failed" >&2
  exit 1
fi
osslsigncode remove-signature -in "$work/signed.$kind" -out "$work/unsigned.$kind" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
if [ $kind = exe ]; then
  if ! cmp -s "$in" "$work/unsigned.exe"; then
    echo "$0: without its signature the signed file is not $in again" >&2
    exit 1
  fi
else
  # msidump names its files after the tables and streams; an empty dump
  # would compare equal to another, so both must hold the file table.
  for dump in in unsigned; do
    # Made absolute before msidump is started in the dump's folder.
    file=$(realpath "$in"); [ $dump = in ] || file=$work/unsigned.msi
    mkdir "$work/$dump"
    (cd "$work/$dump" && msidump -t -s "$file") >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
    [ -s "$work/$dump/File.idt" ] || { echo "$0: msidump found no file table in $file" >&2; exit 1; }
  done
  if ! diff -r "$work/in" "$work/unsigned" >"$work/log"; then
    cat "$work/log" >&2
    echo "$0: without its signature the signed package does not hold the tables and streams of $in" >&2
    exit 1
  fi
  echo "$0: checked the package by its content (tables and streams, msidump): signing rewrites its container, so the bytes cannot come back"
fi
mv "$work/signed.$kind" "$out"
