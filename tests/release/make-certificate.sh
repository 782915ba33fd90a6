#!/usr/bin/env bash
# make-certificate.sh DIR: a throwaway certificate authority and a
# code-signing certificate that it issued, valid for two days, made afresh in
# DIR for one test run (no key is ever kept in the tree):
#   ca.pem            the authority's certificate, to verify signatures with
#   other-ca.pem      an unrelated authority, which must not verify them
#   signer.pfx        the code-signing certificate and key (PKCS#12), with
#                     the authority's certificate as its chain
#   signer.password   the random password of signer.pfx
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
umask 077
quiet() { "$@" >log 2>&1 || { cat log >&2; exit 1; }; }
ca_extensions=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmor Test CA" \
  "${ca_extensions[@]}" -keyout ca.key -out ca.pem
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Unrelated Test CA" \
  "${ca_extensions[@]}" -keyout other-ca.key -out other-ca.pem
quiet openssl req -newkey rsa:2048 -nodes -subj "/CN=Velmor Test Signer" -keyout signer.key -out signer.csr
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature extendedKeyUsage=codeSigning >signer.ext
quiet openssl x509 -req -days 2 -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
  -extfile signer.ext -out signer.pem
openssl rand -hex 16 | tr -d '\n' >signer.password
quiet openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem \
  -passout file:signer.password -out signer.pfx
rm -f log ./*.key signer.csr signer.ext ca.srl
