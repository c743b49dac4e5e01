#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's icon: a hill under a sky with a speech balloon, drawn with
# ImageMagick at 256 x 256 and scaled to the usual sizes of the hicolor theme.
#
#   make-icon.sh OUT_FOLDER        writes OUT_FOLDER/NxN/kador.png
set -eu

out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 xc:'#79b8ec' \
    -fill '#fff3b0' -draw 'circle 196,58 218,58' \
    -fill '#5d9147' -draw 'ellipse 90,250 150,96 180,360' \
    -fill '#4a7c3a' -draw 'ellipse 210,262 120,86 180,360' \
    -fill '#ffffff' -stroke '#2b3f74' -strokewidth 5 \
    -draw 'roundrectangle 34,40 150,112 22,22' \
    -draw 'polygon 64,108 56,138 92,110' \
    -stroke none -fill '#2b3f74' \
    -draw 'circle 66,76 74,76' -draw 'circle 92,76 100,76' -draw 'circle 118,76 126,76' \
    -fill none -stroke '#3f6fb5' -strokewidth 10 -draw 'roundrectangle 13,13 242,242 36,36' \
    PNG24:"$work/picture.png"
# The rounded square's outline cuts the picture out of a transparent field.
convert -size 256x256 xc:black -fill white -draw 'roundrectangle 8,8 247,247 40,40' PNG8:"$work/mask.png"
convert "$work/picture.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite PNG32:"$work/kador.png"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$out/${size}x${size}"
    convert "$work/kador.png" -filter Lanczos -resize "${size}x${size}" PNG32:"$out/${size}x${size}/kador.png"
done
