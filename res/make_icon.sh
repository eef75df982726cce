#!/usr/bin/env bash
# Draws the application icon (res/zolvEYE.png): a depth camera with its colour lens and its
# infrared emitter. Run from anywhere; needs ImageMagick.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/zolvEYE.png"
convert -size 128x128 xc:none \
  -fill '#2b2f36' -stroke '#14171c' -strokewidth 3 -draw "roundrectangle 6,38 121,92 16,16" \
  -fill '#3c424b' -stroke none -draw "roundrectangle 10,42 117,58 10,10" \
  -fill '#0d0f12' -stroke '#5a6270' -strokewidth 2 -draw "circle 40,65 40,85" \
  -fill '#d63a2f' -stroke none -draw "circle 40,65 40,81" \
  -fill '#f0a030' -draw "circle 40,65 40,77" \
  -fill '#e8e050' -draw "circle 40,65 40,73" \
  -fill '#50c060' -draw "circle 40,65 40,70" \
  -fill '#3080e0' -draw "circle 40,65 40,67" \
  -fill 'rgba(255,255,255,0.55)' -draw "circle 35,60 35,62" \
  -fill '#0d0f12' -stroke '#5a6270' -strokewidth 2 -draw "circle 88,65 88,76" \
  -fill '#7a1020' -stroke none -draw "circle 88,65 88,71" \
  -fill 'rgba(255,120,120,0.8)' -draw "circle 86,63 86,64.5" \
  -fill '#2b2f36' -stroke '#14171c' -strokewidth 2 -draw "rectangle 56,92 72,104" \
  -fill '#2b2f36' -stroke '#14171c' -strokewidth 3 -draw "roundrectangle 38,102 90,112 5,5" \
  -fill '#66d9a0' -stroke none -draw "circle 108,50 108,53" \
  -strip "$out"
# The Windows icon resource: the same picture in the sizes the shell asks for.
convert "$out" -define icon:auto-resize=128,64,48,32,24,16 "${out%.png}.ico"
