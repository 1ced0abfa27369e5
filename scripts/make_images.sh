#!/usr/bin/env bash
# Draws the rule editors' icons and the capture cursor from the drawings below and writes
# them as multi-size .ico/.cur files into src/platform/win32/resources/.
#
# Each drawing is on a 16 x 16 grid (32 x 32 for the cursor) and is drawn afresh at every
# size instead of being shrunk from a large picture, so small sizes stay sharp:
#   box  x0 y0 x1 y1 colour            grid pixels x0..x1, y0..y1, snapped to whole pixels
#   line x0 y0 x1 y1 colour width      smooth strokes, coordinates on the grid's edges
#   circle cx cy r fill stroke width   (fill or stroke may be "none")
#   ellipse cx cy rx ry fill stroke width
#   poly fill stroke width x,y x,y ...
# Run it after changing a drawing; commit the generated files. Needs ImageMagick 6.
set -euo pipefail

CONVERT=${CONVERT:-/usr/bin/convert}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${OUT:-$ROOT/src/platform/win32/resources}
PREVIEW=${PREVIEW:-}  # a folder: also write an enlarged preview sheet of each image there
ICON_SIZES=(16 20 24 32 48)
CURSOR_SIZES=(32 48 64)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The drawing language above to ImageMagick's MVG, at `size` pixels for a `grid` grid.
to_mvg() {
  local size=$1 grid=$2
  awk -v k="$size/$grid" -v size="$size" -v grid="$grid" '
    function px(v) { return sprintf("%.3f", v * size / grid - 0.5) }       # grid edge -> MVG
    function lo(v) { return int(v * size / grid) }                          # first pixel of a grid pixel
    function hi(v) { return int((v + 1) * size / grid) - 1 }                # last pixel of a grid pixel
    function w(v) { return sprintf("%.3f", v * size / grid) }
    # Colours are quoted: a bare "#" starts a comment in MVG.
    function paint(fill, stroke, width) {
      printf "fill \"%s\"\nstroke \"%s\"\nstroke-width %s\n", fill, stroke, w(width)
    }
    /^[ \t]*(#|$)/ { next }
    $1 == "box" {
      x1 = hi($4); if (x1 < lo($2)) x1 = lo($2)
      y1 = hi($5); if (y1 < lo($3)) y1 = lo($3)
      printf "push graphic-context\nstroke-antialias 0\nstroke none\nfill \"%s\"\n", $6
      printf "rectangle %d,%d %d,%d\npop graphic-context\n", lo($2), lo($3), x1, y1
      next
    }
    $1 == "line" {
      printf "push graphic-context\nstroke-linecap round\n"; paint("none", $6, $7)
      printf "line %s,%s %s,%s\npop graphic-context\n", px($2), px($3), px($4), px($5); next
    }
    $1 == "circle" {
      printf "push graphic-context\n"; paint($5, $6, $7)
      printf "circle %s,%s %s,%s\npop graphic-context\n", px($2), px($3), px($2), px($3 + $4); next
    }
    $1 == "ellipse" {
      printf "push graphic-context\n"; paint($6, $7, $8)
      printf "ellipse %s,%s %s,%s 0,360\npop graphic-context\n", px($2), px($3), w($4), w($5); next
    }
    $1 == "poly" {
      printf "push graphic-context\nstroke-linejoin round\n"; paint($2, $3, $4)
      printf "polygon"
      for (i = 5; i <= NF; i++) { split($i, p, ","); printf " %s,%s", px(p[1]), px(p[2]) }
      printf "\npop graphic-context\n"; next
    }
    { print "unknown drawing command: " $0 > "/dev/stderr"; exit 1 }
  '
}

# name grid sizes... < drawing: one PNG per size in $WORK/name-<size>.png
render() {
  local name=$1 grid=$2; shift 2
  local drawing; drawing=$(cat)
  for size in "$@"; do
    printf '%s\n' "$drawing" | to_mvg "$size" "$grid" > "$WORK/$name-$size.mvg"
    "$CONVERT" -size "${size}x${size}" xc:none -draw "$(cat "$WORK/$name-$size.mvg")" \
      -define png:color-type=6 "PNG32:$WORK/$name-$size.png"
  done
}

make_icon() {
  local name=$1
  render "$name" 16 "${ICON_SIZES[@]}"
  local frames=()
  for size in "${ICON_SIZES[@]}"; do frames+=("$WORK/$name-$size.png"); done
  "$CONVERT" "${frames[@]}" "ICO:$OUT/$name.ico"
  preview "$name" "${frames[@]}"
}

# A .cur file is an .ico file with type 2 in its header and each directory entry's
# planes/bit-count pair holding the hot spot (bytes 4..7 of the 16-byte entries that
# follow the 6-byte header). ImageMagick's CUR writer keeps one frame, so write an .ico
# and turn it into a cursor.
make_cursor() {
  local name=$1 hotX=$2 hotY=$3
  render "$name" 32 "${CURSOR_SIZES[@]}"
  local frames=()
  for size in "${CURSOR_SIZES[@]}"; do frames+=("$WORK/$name-$size.png"); done
  "$CONVERT" "${frames[@]}" "ICO:$OUT/$name.cur"
  printf '\x02' | dd of="$OUT/$name.cur" bs=1 seek=2 conv=notrunc status=none
  local i=0
  for size in "${CURSOR_SIZES[@]}"; do
    local x=$((hotX * size / 32)) y=$((hotY * size / 32))
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((x & 255)) $((x >> 8)) $((y & 255)) $((y >> 8)))" |
      dd of="$OUT/$name.cur" bs=1 seek=$((6 + 16 * i + 4)) conv=notrunc status=none
    i=$((i + 1))
  done
  preview "$name-cursor" "${frames[@]}"
}

# Each size at its own pixels, then enlarged 4 times without smoothing, on light and dark.
preview() {
  [[ -n $PREVIEW ]] || return 0
  local name=$1; shift
  mkdir -p "$PREVIEW"
  "$CONVERT" \
    \( "$@" -background '#f0f0f0' -alpha remove -bordercolor '#f0f0f0' -border 6 -gravity center +append \) \
    \( "$@" -scale 400% -background '#f0f0f0' -alpha remove -bordercolor '#f0f0f0' -border 6 +append \) \
    \( "$@" -scale 400% -background '#303841' -alpha remove -bordercolor '#303841' -border 6 +append \) \
    -background '#f0f0f0' -gravity west -append "$PREVIEW/$name.png"
}

INK='#1f2d3d'
BLUE='#2b78d0'
RED='#d93a3a'
ORANGE='#f08c1a'
GREY='#9aa5b1'

# Capture: a target with a crosshair, the picture the user drags.
make_icon capture <<DRAW
circle 8 8 5.5 none $BLUE 1.5
box 7 0 8 3 $INK
box 7 12 8 15 $INK
box 0 7 3 8 $INK
box 12 7 15 8 $INK
circle 8 8 1.6 $RED none 0
DRAW

# The pointer while dragging: a thin crosshair with a white rim, readable on any window;
# its centre pixel 16,16 is the hot spot.
make_cursor capture 16 16 <<DRAW
circle 16.5 16.5 9 none white 3
box 15 0 17 13 white
box 15 20 17 32 white
box 0 15 13 17 white
box 20 15 32 17 white
circle 16.5 16.5 9 none $INK 1
box 16 1 16 12 $INK
box 16 21 16 31 $INK
box 1 16 12 16 $INK
box 21 16 31 16 $INK
box 15 15 17 17 white
box 16 16 16 16 $RED
DRAW

# The test button: a beetle seen from above.
make_icon beetle <<DRAW
line 5.2 7 1.5 5.3 $INK 1
line 4.6 10 1 10 $INK 1
line 5.2 13 1.8 15 $INK 1
line 10.8 7 14.5 5.3 $INK 1
line 11.4 10 15 10 $INK 1
line 10.8 13 14.2 15 $INK 1
line 7 2.5 5 0.8 $INK 1
line 9 2.5 11 0.8 $INK 1
circle 8 3.6 2.1 $INK none 0
ellipse 8 10 4.3 5.4 #3c9b5f $INK 1
line 8 5.2 8 15.2 $INK 1
ellipse 6.2 8.4 0.9 1.6 #9fdcb4 none 0
DRAW

# Action switches. Pressing one switches the action: "to close" shows a window with a red
# cross, "to hide" a faded window with a grey bar (out of sight, still there).
make_icon switch_close <<DRAW
box 0 1 13 12 $INK
box 1 2 12 11 white
box 1 2 12 3 $BLUE
circle 11.5 11.5 4.3 $RED white 1
line 9.9 9.9 13.1 13.1 white 1.5
line 13.1 9.9 9.9 13.1 white 1.5
DRAW

make_icon switch_hide <<DRAW
box 0 1 13 12 $GREY
box 1 2 12 11 #f4f6f8
box 1 2 12 3 #c8d0d8
circle 11.5 11.5 4.3 #5a6b7d white 1
box 9 11 14 12 white
DRAW

# Capture modes: the window under the pointer (the inner window lit) or its top-level
# ancestor (the outer frame lit).
make_icon mode_pointed <<DRAW
box 0 0 14 12 $GREY
box 1 1 13 11 white
box 1 1 13 2 $GREY
box 3 4 10 10 $INK
box 4 5 9 9 $ORANGE
poly white $INK 1 8.5,7.5 8.5,15.2 10.4,13.4 11.9,16 13.1,15.3 11.7,12.7 14.2,12.7
DRAW

make_icon mode_top <<DRAW
box 0 0 14 12 $ORANGE
box 2 3 12 10 white
box 0 0 14 2 $ORANGE
box 3 4 10 10 $GREY
box 4 5 9 9 white
poly white $INK 1 8.5,7.5 8.5,15.2 10.4,13.4 11.9,16 13.1,15.3 11.7,12.7 14.2,12.7
DRAW

# Size reset: "0x0" between the corners of a frame: any size matches.
make_icon size_any <<DRAW
box 0 0 3 0 $GREY
box 0 0 0 3 $GREY
box 12 0 15 0 $GREY
box 15 0 15 3 $GREY
box 0 15 3 15 $GREY
box 0 12 0 15 $GREY
box 12 15 15 15 $GREY
box 15 12 15 15 $GREY
box 2 5 4 5 $BLUE
box 2 10 4 10 $BLUE
box 2 5 2 10 $BLUE
box 4 5 4 10 $BLUE
box 6 7 6 7 $INK
box 8 7 8 7 $INK
box 7 8 7 8 $INK
box 6 9 6 9 $INK
box 8 9 8 9 $INK
box 11 5 13 5 $BLUE
box 11 10 13 10 $BLUE
box 11 5 11 10 $BLUE
box 13 5 13 10 $BLUE
DRAW

echo "images written to $OUT"
