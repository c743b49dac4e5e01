#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo's pictures for its extras and fixed scenes: the logo, the call
# scene, the staff roll's credits and backgrounds, and the gallery's
# thumbnail sheets and placeholder. Drawn with ImageMagick, encoded with
# kador-tool; the thumbnails are made from the story's own pictures, which
# must be in OUT_FOLDER already.
#
#   make-extras.sh KADOR_TOOL OUT_FOLDER FONT.ttf
set -eu

tool=$1
out=$2
font=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
enc() { "$tool" encode "$work/$1.png" "$out/$1.${2:-gsa}" --type 3; }

# The logo: the name large on a dark field; it zooms out, then the finished
# logo with its line under it is wiped in.
convert -size 640x480 xc:'#101426' -font "$font" -pointsize 96 -fill '#f4c45a' \
    -annotate +128+280 'カドール' PNG24:"$work/bland2.png"
convert -size 640x480 xc:'#f6f2e8' -font "$font" -pointsize 96 -fill '#2b3f74' \
    -annotate +128+280 'カドール' -pointsize 24 -fill '#6b2f73' -annotate +200+340 'ＤＥＭＯ　ＧＡＭＥ' \
    PNG24:"$work/bland1.png"
enc bland2
enc bland1

# The call scene: a park, and the girl large with her mask (white: opaque).
convert -size 640x480 gradient:'#7fb8e8'-'#e0f0fa' \
    -fill '#5d9147' -draw 'rectangle 0,330 640,480' \
    -fill '#8a5a3a' -draw 'rectangle 60,300 220,312' -draw 'rectangle 70,312 80,340' -draw 'rectangle 200,312 210,340' \
    -fill '#3d7a35' -draw 'circle 520,250 520,170' -fill '#6b4a2a' -draw 'rectangle 510,250 530,340' \
    PNG24:"$work/g_park01.png"
convert -size 190x398 xc:black \
    -fill '#c8505a' -draw 'roundrectangle 35,150 155,398 40,40' \
    -fill '#f2d3b5' -draw 'circle 95,85 95,150' \
    -fill '#3a2a28' -draw 'ellipse 95,55 70,42 180,360' PNG24:"$work/data01.png"
convert -size 190x398 xc:black -fill white \
    -draw 'roundrectangle 35,150 155,398 40,40' -draw 'circle 95,85 95,150' -draw 'ellipse 95,55 70,42 180,360' \
    -blur 0x1.5 PNG24:"$work/data01m.png"
enc g_park01
enc data01
enc data01m

# The staff roll: nine credits pictures (white text on black, the left 320
# columns) and a corridor for the first part's background.
part=0
while IFS='|' read -r role name; do
    part=$((part + 1))
    convert -size 320x480 xc:black -font "$font" -fill white \
        -pointsize 20 -annotate +20+180 "$role" -pointsize 28 -annotate +20+240 "$name" \
        PNG24:"$work/staff0$part.png"
    enc "staff0$part" sga
done <<'END'
企画|カドール開発室
脚本|丘の上の物語係
絵|ImageMagick
音楽|カドールの作曲係
効果音|カドールの音響係
プログラム|kador
フォント|IPAフォント
協力|Qt・SDL・FluidSynth
おしまい|ありがとうございました
END
convert -size 640x480 gradient:'#c8b89a'-'#5a4a3a' \
    -fill '#3a2e24' -draw 'polygon 0,480 220,260 420,260 640,480' \
    -fill '#e8dcc0' -draw 'rectangle 250,120 390,260' PNG24:"$work/rouka.png"
convert -size 640x480 xc:black PNG24:"$work/black.png"
enc rouka
enc black

# The gallery: the grey placeholder at (0, 420) of "gray.sga", and the
# thumbnail sheets (80 x 60 each, eight a row) of the pictures it lists.
convert -size 640x480 xc:'#404048' -fill '#808090' -draw 'rectangle 0,420 79,479' \
    -font "$font" -pointsize 36 -fill '#c0c0d0' -annotate +22+465 '？' PNG24:"$work/gray.png"
enc gray sga
sheet() {
    name=$1 rows=$2
    shift 2
    args=""
    i=0
    for picture in "$@"; do
        "$tool" decode "$out/$picture.gsa" "$work/$picture.png"
        convert "$work/$picture.png" -resize 80x60! PNG24:"$work/t$i.png"
        args="$args $work/t$i.png"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    montage $args -tile 8x -geometry 80x60+0+0 -background black PNG24:"$work/row.png"
    convert -size 640x$((rows * 60)) xc:black "$work/row.png" -gravity northwest -composite PNG24:"$work/$name.png"
    enc "$name" sga
}
sheet sumb18 17 bg1 bg2 bg3 tower
sheet sumb3 13 bg3 bg2
