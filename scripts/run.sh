#!/usr/bin/env bash
# Builds the program and runs it under Wine: on your $DISPLAY, or, when none is set, on a
# virtual display, saving a screenshot of the main window and saying where it is.
# Arguments are passed to the program (e.g. -kqx starts it hidden).
#   VANTREL_HOME  where the Wine prefix and the D: folder live (~/.local/share/vantrel)
#   VANTREL_LANG  the prefix's locale, fixed when it is created (zh_CN.UTF-8)
#   VANTREL_KEEP=1  keep the program running on the virtual display until Ctrl-C
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
home="${VANTREL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/vantrel}"

bash "$here/scripts/setup.sh"
cd "$here"
cmake --preset win64 >/dev/null
cmake --build --preset win64

mkdir -p "$home/D"
keep=()
[ "${VANTREL_KEEP:-0}" = 1 ] && keep=(--keep)
cd "$here/tests/e2e"
exec env VANTREL_WIN64_BUILD="$here/build/win64" PYTHONDONTWRITEBYTECODE=1 \
  python3 -m harness run --prefix "$home/wineprefix" --drive "$home/D" \
  --lang "${VANTREL_LANG:-zh_CN.UTF-8}" --screenshot "$home/main-window.png" "${keep[@]}" -- "$@"
