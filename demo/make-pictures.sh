#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo game's pictures: drawn with ImageMagick as PNG, then made into the
# game's own format with kador-tool encode.
#
#   make-pictures.sh KADOR_TOOL OUT_FOLDER
#
# Backgrounds bg1..bg3 (640 x 480), a picture with alpha for a layer (girl),
# a tall picture for the scroll (tower, 640 x 960) and the six grey masks of
# the mask wipe (mask1..mask6). Everything is drawn from fixed shapes (the
# noise mask from a fixed seed), so every build makes the same files.
set -eu

tool=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Backgrounds: a day field, a night sky, a sunset over the sea.
convert -size 640x480 gradient:'#6fb7e8'-'#e8f4fb' \
    -fill '#fff6c0' -draw 'circle 520,90 556,90' \
    -fill '#5d9147' -draw 'ellipse 150,520 330,170 0,360' \
    -fill '#4a7c3a' -draw 'ellipse 520,540 330,190 0,360' \
    -fill '#ffffff' -draw 'ellipse 140,110 60,22 0,360' -draw 'ellipse 190,100 50,26 0,360' \
    PNG24:"$work/bg1.png"
convert -size 640x480 gradient:'#070b26'-'#2b3f74' \
    -fill '#f4f1d0' -draw 'circle 120,100 150,100' \
    -fill '#070b26' -draw 'circle 135,92 160,92' \
    -fill '#ffffff' \
    -draw 'point 300,60' -draw 'point 420,40' -draw 'point 510,120' -draw 'point 600,70' \
    -draw 'point 250,150' -draw 'point 380,180' -draw 'point 560,200' -draw 'point 200,40' \
    -draw 'circle 470,90 471,90' -draw 'circle 330,110 331,110' \
    -fill '#101426' -draw 'rectangle 0,400 640,480' \
    -fill '#1c2340' -draw 'polygon 0,400 90,330 180,400' -draw 'polygon 420,400 540,310 640,400' \
    PNG24:"$work/bg2.png"
convert -size 640x480 gradient:'#ffb36b'-'#6b2f73' -flip \
    -fill '#ffe08a' -draw 'circle 320,300 320,250' \
    -fill '#2b1f4a' -draw 'rectangle 0,300 640,480' \
    -fill '#ffcf70' -draw 'rectangle 250,320 390,324' -draw 'rectangle 280,340 360,343' \
    -draw 'rectangle 300,360 340,362' \
    PNG24:"$work/bg3.png"

# A figure with soft edges for the layer commands.
convert -size 220x320 xc:none \
    -fill '#c8505a' -draw 'roundrectangle 50,120 170,320 30,30' \
    -fill '#f2d3b5' -draw 'circle 110,70 110,120' \
    -fill '#3a2a28' -draw 'ellipse 110,45 56,34 180,360' \
    -channel A -blur 0x1.5 +channel \
    PNG32:"$work/girl.png"

# A tall picture for the scroll: sky over a tower.
convert -size 640x960 gradient:'#3d6fb8'-'#d9ecf7' \
    -fill '#8a8a9a' -draw 'rectangle 250,200 390,960' \
    -fill '#6f6f80' -draw 'polygon 230,200 320,80 410,200' \
    -fill '#f7e08a' -draw 'rectangle 300,300 340,350' -draw 'rectangle 300,500 340,550' \
    -draw 'rectangle 300,700 340,750' \
    -fill '#4a7c3a' -draw 'rectangle 0,880 640,960' \
    PNG24:"$work/tower.png"

# Masks: bright areas change first.
convert -size 480x640 gradient:white-black -rotate 90 PNG24:"$work/mask1.png"
convert -size 640x480 gradient:white-black PNG24:"$work/mask2.png"
convert -size 640x480 radial-gradient:white-black PNG24:"$work/mask3.png"
convert -size 640x480 xc: -fx '1-(i+j)/(w+h)' PNG24:"$work/mask4.png"
convert -size 640x480 xc: -fx '1-(i%40)/40' PNG24:"$work/mask5.png"
convert -seed 5 -size 640x480 plasma:grey50-grey50 -colorspace Gray -blur 0x6 -auto-level \
    PNG24:"$work/mask6.png"

for name in bg1 bg2 bg3 tower mask1 mask2 mask3 mask4 mask5 mask6; do
    "$tool" encode "$work/$name.png" "$out/$name.gsa" --type 3
done
"$tool" encode "$work/girl.png" "$out/girl.gsa" --type 4
