#!/usr/bin/env bash
# Builds the release packages into dist/ (or $VANTREL_DIST):
#   Vantrel-<version>-win32.zip, Vantrel-<version>-win64.zip   portable: the .exe, the hook
#       library, the tutorial pages and 说明.txt in a folder "Vantrel"
#   Vantrel-<version>-setup-x64.exe, Vantrel-<version>-setup-x86.exe   installers (NSIS), whose
#       说明.txt speaks of the installed copy (packaging/说明-安装版.txt)
#   SHA256SUMS   the SHA-256 digest of each of them (sha256sum -c SHA256SUMS checks them)
# from the win32 and win64 presets: only the program is built here (the win64 tree's test
# tools are other targets and leave Vantrel.exe as it is). The version is the CMake project's.
#
# Signed when a certificate is given (scripts/sign.sh): VANTREL_SIGN_PFX (PKCS#12 file),
# VANTREL_SIGN_PASSWORD_FILE and, optionally, VANTREL_SIGN_TIMESTAMP_URL. Then the programs
# and hook libraries are signed before they are packed, the uninstaller before the installer
# packs it, and each installer last.
#
# The same commit gives the same bytes, wherever and whenever it is built, for every file
# but the signatures: the time written into the packages is SOURCE_DATE_EPOCH, by default
# the commit's time. VANTREL_SKIP_SETUP=1 leaves scripts/setup.sh out (the release tests,
# which run beside others, set it: setup is done by then).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

[ "${VANTREL_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$here" log -1 --format=%ct 2>/dev/null)" \
    || { echo "package: not a git checkout: set SOURCE_DATE_EPOCH (seconds since 1970) to the sources' time" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

signing=0
if [ -n "${VANTREL_SIGN_PFX:-}" ]; then
  signing=1
  [ -n "${VANTREL_SIGN_PASSWORD_FILE:-}" ] \
    || { echo "package: VANTREL_SIGN_PFX is given but not VANTREL_SIGN_PASSWORD_FILE" >&2; exit 1; }
  # Relative paths would no longer name the files once makensis runs the signing.
  VANTREL_SIGN_PFX="$(realpath "$VANTREL_SIGN_PFX")"
  VANTREL_SIGN_PASSWORD_FILE="$(realpath "$VANTREL_SIGN_PASSWORD_FILE")"
  export VANTREL_SIGN_PFX VANTREL_SIGN_PASSWORD_FILE
  echo "package: signing with $VANTREL_SIGN_PFX${VANTREL_SIGN_TIMESTAMP_URL:+, time stamps from $VANTREL_SIGN_TIMESTAMP_URL}"
else
  echo "package: no certificate given (VANTREL_SIGN_PFX): the files are not signed"
fi

for arch in win32 win64; do
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" --target Vantrel
done

version="$(tr -d '[:space:]' < build/win64/generated/version.txt)"
other="$(tr -d '[:space:]' < build/win32/generated/version.txt)"
[ "$version" = "$other" ] || { echo "package: the two builds disagree on the version ($version, $other)" >&2; exit 1; }

dist="$(realpath -m "${VANTREL_DIST:-$here/dist}")"
mkdir -p "$dist" build
stage="$(mktemp -d "$here/build/package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
rm -f "$dist"/Vantrel-"$version"-* "$dist/SHA256SUMS"

# Notepad on any Windows reads UTF-8 with a byte-order mark and CRLF line ends.
readme() { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$1"; }

for arch in win32 win64; do
  folder="$stage/$arch/Vantrel"
  mkdir -p "$folder"
  cp "build/$arch/Vantrel.exe" "build/$arch/vantrel_hook.dll" "$folder/"
  cp -r tutorials "$folder/tutorials"
  readme packaging/说明.txt > "$folder/说明.txt"
  readme packaging/说明-安装版.txt > "$stage/$arch/说明-安装版.txt"
  cp src/platform/win32/resources/vantrel.ico "$stage/$arch/vantrel.ico"
  [ "$signing" = 0 ] || bash scripts/sign.sh "$folder/Vantrel.exe" "$folder/vantrel_hook.dll"
  # The installer keeps each file's time for the installed copy: the sources' time.
  find "$stage/$arch" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

  # Python's zipfile marks the Chinese file names as UTF-8, which Explorer reads. Entries
  # go in name order, each with the sources' time and the same attributes.
  python3 - "$stage/$arch" "$dist/Vantrel-$version-$arch.zip" <<'PY'
import os, sys, time, zipfile
root, target = sys.argv[1], sys.argv[2]
stamp = max(time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6], (1980, 1, 1, 0, 0, 0))
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(os.path.join(root, "Vantrel")):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            info = zipfile.ZipInfo(os.path.relpath(path, root).replace(os.sep, "/"), stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o100644 << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
PY

  nsis_arch=x86
  [ "$arch" = win64 ] && nsis_arch=x64
  installer="$dist/Vantrel-$version-setup-$nsis_arch.exe"
  sign_uninstaller=()
  [ "$signing" = 0 ] || sign_uninstaller=("-DSIGN_UNINSTALLER=bash \"$here/scripts/sign.sh\"")
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION_NSH="$here/build/$arch/generated/version.nsh" -DARCH="$nsis_arch" \
    -DSOURCE="$folder" -DREADME="$stage/$arch/说明-安装版.txt" -DOUTFILE="$installer" "${sign_uninstaller[@]}" \
    packaging/vantrel.nsi
  [ "$signing" = 0 ] || bash scripts/sign.sh "$installer"
done

# Every file of the release, by name, for sha256sum -c or Get-FileHash.
(cd "$dist" && sha256sum Vantrel-"$version"-*.zip Vantrel-"$version"-setup-*.exe > SHA256SUMS)

echo "package: $dist"
ls -l "$dist"/Vantrel-"$version"-* "$dist/SHA256SUMS"
cat "$dist/SHA256SUMS"
