#!/usr/bin/env bash
# Builds the release packages into dist/:
#   Vantrel-<version>-win32.zip, Vantrel-<version>-win64.zip   portable: the .exe, the
#       tutorial pages and 说明.txt in a folder "Vantrel"
#   Vantrel-<version>-setup-x64.exe, Vantrel-<version>-setup-x86.exe   installers (NSIS), whose
#       说明.txt speaks of the installed copy (packaging/说明-安装版.txt)
# from the win32 and win64 presets: only the program is built here (the win64 tree's test
# tools are other targets and leave Vantrel.exe as it is). The version is the CMake project's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/setup.sh
for arch in win32 win64; do
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" --target Vantrel
done

version="$(tr -d '[:space:]' < build/win64/generated/version.txt)"
other="$(tr -d '[:space:]' < build/win32/generated/version.txt)"
[ "$version" = "$other" ] || { echo "package: the two builds disagree on the version ($version, $other)" >&2; exit 1; }

dist="$here/dist"
stage="$here/build/package"
rm -rf "$stage"
mkdir -p "$dist" "$stage"
rm -f "$dist"/Vantrel-"$version"-*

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

  # Python's zipfile marks the Chinese file names as UTF-8, which Explorer reads.
  python3 - "$stage/$arch" "$dist/Vantrel-$version-$arch.zip" <<'PY'
import os, sys, zipfile
root, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(os.path.join(root, "Vantrel")):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, root))
PY

  nsis_arch=x86
  [ "$arch" = win64 ] && nsis_arch=x64
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DARCH="$nsis_arch" -DSOURCE="$folder" \
    -DREADME="$stage/$arch/说明-安装版.txt" -DOUTFILE="$dist/Vantrel-$version-setup-$nsis_arch.exe" packaging/vantrel.nsi
done

echo "package: $dist"
ls -l "$dist"/Vantrel-"$version"-*
