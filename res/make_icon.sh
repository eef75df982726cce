#!/usr/bin/env bash
# Draws the application icon (res/zolvEYE.png): a depth camera with its colour lens and its
# infrared emitter; then the Windows icon resource and the desktop icon theme's sizes from it.
# Run from anywhere; needs ImageMagick. The outputs are committed, so building and packaging
# need no image tool and every build ships the same bytes.
set -euo pipefail
res="$(cd "$(dirname "$0")" && pwd)"

# draw SIZE FILE: the picture, laid out on 128 x 128 and drawn at SIZE x SIZE (strokes scale too).
draw() {
    local s
    s="$(awk -v n="$1" 'BEGIN { printf "%g", n / 128 }')"
    convert -size "$1x$1" xc:none \
      -fill '#2b2f36' -stroke '#14171c' -strokewidth 3 -draw "scale $s,$s roundrectangle 6,38 121,92 16,16" \
      -fill '#3c424b' -stroke none -draw "scale $s,$s roundrectangle 10,42 117,58 10,10" \
      -fill '#0d0f12' -stroke '#5a6270' -strokewidth 2 -draw "scale $s,$s circle 40,65 40,85" \
      -fill '#d63a2f' -stroke none -draw "scale $s,$s circle 40,65 40,81" \
      -fill '#f0a030' -draw "scale $s,$s circle 40,65 40,77" \
      -fill '#e8e050' -draw "scale $s,$s circle 40,65 40,73" \
      -fill '#50c060' -draw "scale $s,$s circle 40,65 40,70" \
      -fill '#3080e0' -draw "scale $s,$s circle 40,65 40,67" \
      -fill 'rgba(255,255,255,0.55)' -draw "scale $s,$s circle 35,60 35,62" \
      -fill '#0d0f12' -stroke '#5a6270' -strokewidth 2 -draw "scale $s,$s circle 88,65 88,76" \
      -fill '#7a1020' -stroke none -draw "scale $s,$s circle 88,65 88,71" \
      -fill 'rgba(255,120,120,0.8)' -draw "scale $s,$s circle 86,63 86,64.5" \
      -fill '#2b2f36' -stroke '#14171c' -strokewidth 2 -draw "scale $s,$s rectangle 56,92 72,104" \
      -fill '#2b2f36' -stroke '#14171c' -strokewidth 3 -draw "scale $s,$s roundrectangle 38,102 90,112 5,5" \
      -fill '#66d9a0' -stroke none -draw "scale $s,$s circle 108,50 108,53" \
      -strip "$2"
}

draw 128 "$res/zolvEYE.png"
# The Windows icon resource: the same picture in the sizes the shell asks for.
convert "$res/zolvEYE.png" -define icon:auto-resize=128,64,48,32,24,16 "$res/zolvEYE.ico"
# The freedesktop icon theme (share/icons/hicolor/NxN/apps): 256 drawn at its size, the small
# ones reduced from it (finer than drawing them, where a stroke is less than a pixel), 128 is
# zolvEYE.png itself. 8 bits a channel are plenty, and without date chunks the files stay the
# same run after run.
mkdir -p "$res/icons"
draw 256 "$res/icons/zolvEYE_256.png"
mogrify -depth 8 -define png:exclude-chunks=date,time "$res/icons/zolvEYE_256.png"
for n in 16 22 24 32 48 64; do
    convert "$res/icons/zolvEYE_256.png" -resize "${n}x$n" -strip \
        -depth 8 -define png:exclude-chunks=date,time "$res/icons/zolvEYE_$n.png"
done
