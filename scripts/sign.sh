#!/usr/bin/env bash
# Signs Windows files in place with Authenticode (osslsigncode, SHA-256):
#   VANTREL_SIGN_PFX=<certificate and key, PKCS#12> VANTREL_SIGN_PASSWORD_FILE=<its password>
#   [VANTREL_SIGN_TIMESTAMP_URL=<RFC 3161 time-stamp server>] bash scripts/sign.sh FILE...
# scripts/package.sh calls it for every program, library and installer of a release, and
# makensis for the uninstaller it packs. A signature with a time stamp stays valid after
# the certificate expires; without one it does not.
set -euo pipefail

[ $# -gt 0 ] || { echo "sign: name the files to sign" >&2; exit 2; }
pfx="${VANTREL_SIGN_PFX:?sign: VANTREL_SIGN_PFX names no certificate}"
password="${VANTREL_SIGN_PASSWORD_FILE:?sign: VANTREL_SIGN_PASSWORD_FILE names no password file}"
[ -r "$pfx" ] || { echo "sign: cannot read the certificate $pfx" >&2; exit 1; }
[ -r "$password" ] || { echo "sign: cannot read the password file $password" >&2; exit 1; }
command -v osslsigncode >/dev/null || { echo "sign: osslsigncode is missing: run scripts/setup.sh" >&2; exit 1; }

args=(sign -pkcs12 "$pfx" -readpass "$password" -h sha256 -n "KQX Vantrel")
[ -z "${VANTREL_SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$VANTREL_SIGN_TIMESTAMP_URL")

for file in "$@"; do
  # osslsigncode writes a new file; the signed one takes the unsigned one's place only
  # when signing succeeded.
  signed="$file.signing"
  rm -f "$signed"
  if ! osslsigncode "${args[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    echo "sign: $file could not be signed" >&2
    exit 1
  fi
  rm -f "$signed.log"
  mv -f "$signed" "$file"
  echo "sign: signed $(basename "$file")"
done
