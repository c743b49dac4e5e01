#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo's menu pictures: each menu screen as a plain picture and the same
# with every button lit, drawn with ImageMagick and encoded with kador-tool.
# The buttons lie where the program's screens look for them.
#
#   make-menus.sh KADOR_TOOL OUT_FOLDER FONT.ttf
set -eu

tool=$1
out=$2
font=$3
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# screen NAME_PLAIN NAME_LIT SKY_TOP SKY_BOTTOM TITLE [MORE_DRAWING] < buttons
# Each button line: LEFT TOP RIGHT BOTTOM CHARACTERS LABEL (CHARACTERS: how
# many full-width characters the label has, to centre it).
screen() {
    plain=$1 lit=$2 top=$3 bottom=$4 title=$5 more=${6:-}
    # One drawing (ImageMagick's vector format) for each of the two pictures.
    for kind in plain lit; do
        printf "font '%s'\nfont-size 30\nfill '#ffffff'\ntext 40,52 '%s'\nfont-size 24\nstroke-width 2\n" \
            "$font" "$title" > "$work/$kind.mvg"
        printf '%s\n' "$more" >> "$work/$kind.mvg"
    done
    while read -r l t r b n label; do
        [ -n "$l" ] || continue
        cx=$(( (l + r) / 2 - n * 12 )) cy=$(( (t + b) / 2 + 9 ))
        box="roundrectangle $((l + 4)),$((t + 4)) $((r - 5)),$((b - 5)) 14,14"
        printf "fill '#1d2a4acc'\nstroke '#c8d4f0'\n%s\nstroke none\nfill '#e8eef8'\ntext %d,%d '%s'\n" \
            "$box" "$cx" "$cy" "$label" >> "$work/plain.mvg"
        printf "fill '#f4c45a'\nstroke '#fff4d0'\n%s\nstroke none\nfill '#3a2410'\ntext %d,%d '%s'\n" \
            "$box" "$cx" "$cy" "$label" >> "$work/lit.mvg"
    done
    convert -size 640x480 "gradient:$top-$bottom" -draw "$(cat "$work/plain.mvg")" PNG24:"$work/$plain.png"
    convert -size 640x480 "gradient:$top-$bottom" -draw "$(cat "$work/lit.mvg")" PNG24:"$work/$lit.png"
    for name in "$plain" "$lit"; do
        "$tool" encode "$work/$name.png" "$out/$name.sga" --type 3
    done
}

screen start01 start02 '#4f86c6' '#cfe6f5' '丘の上のミナ' <<'END'
200 100 450 170 7 ゲームスタート
200 170 450 240 5 名前の入力
200 240 450 310 3 おまけ
200 310 450 380 2 終了
END
screen gstart1 gstart2 '#4f86c6' '#cfe6f5' 'ゲームスタート' <<'END'
190 110 450 200 5 はじめから
180 200 460 290 5 つづきから
170 290 470 380 3 もどる
END
screen omake01 omake02 '#6b2f73' '#ffb36b' 'おまけ' <<'END'
200 90 450 150 6 ＣＧモード
200 150 450 210 3 音楽室
200 210 450 270 5 シーン回想
200 270 450 330 6 スタッフロール
170 330 480 390 5 タイトルへ
END
screen cgmenu1 cgmenu2 '#6b2f73' '#ffb36b' 'ＣＧモード' <<'END'
150 150 500 220 3 ＣＧ１
230 270 420 340 3 ＣＧ２
END
# The load screen: ten slots a page, the time stamp beside each slot.
load_buttons() {
    first=$1
    for i in 0 1 2 3 4 5 6 7 8 9; do
        col=$((i / 5)) row=$((i % 5))
        n=$((first + i))
        label=$(printf '%s' "$n" | sed 'y/0123456789/０１２３４５６７８９/')
        echo "$((75 + 230 * col)) $((140 + 50 * row)) $((200 + 230 * col)) $((190 + 50 * row)) ${#n} $label"
    done
}
{ load_buttons 1; echo "70 80 150 130 2 次へ"; echo "280 80 570 130 5 タイトルへ"; } |
    screen Load1 Load2 '#2b3f74' '#6fb7e8' 'ロード'
{ load_buttons 11; echo "70 80 150 130 2 前へ"; echo "280 80 570 130 5 タイトルへ"; } |
    screen Load3 Load4 '#2b3f74' '#6fb7e8' 'ロード'
# The name entry: the boxes lie on the flat band (the colour at 320, 240).
screen name1 name2 '#3a6a3a' '#3a6a3a' '名前の入力' "fill '#e8eef8'
text 60,146 'ひらがな'
text 60,216 '漢字'
text 210,108 '姓'
text 370,108 '名'
stroke '#c8d4f0'
fill none
rectangle 206,116 342,156
rectangle 366,116 502,156
rectangle 206,186 342,226
rectangle 366,186 502,226
stroke none" <<'END'
170 260 470 320 5 元にもどす
160 330 480 390 2 決定
END
# The music room's two pages: ten and nine pieces, then the page, title and
# extras buttons.
screen Music1 music2 '#2b1f4a' '#6b2f73' '音楽室' <<'END'
80 146 310 190 3 曲　１
80 194 310 238 3 曲　２
80 242 340 286 3 曲　３
80 290 310 334 3 曲　４
80 338 290 382 3 曲　５
340 146 550 190 3 曲　６
370 194 550 238 3 曲　７
350 242 550 286 3 曲　８
320 290 550 334 3 曲　９
310 338 550 382 3 曲１０
90 90 175 143 2 次へ
220 90 430 143 5 タイトルへ
460 90 550 143 2 戻る
END
screen Music3 music4 '#2b1f4a' '#6b2f73' '音楽室' <<'END'
80 146 250 190 3 曲１１
80 194 250 238 3 曲１２
80 242 330 286 3 曲１３
80 290 310 334 3 曲１４
80 338 300 382 3 曲１５
370 146 550 190 3 曲１６
400 194 550 238 3 曲１７
370 242 550 286 3 曲１８
350 290 550 334 3 曲１９
90 90 175 143 2 前へ
220 90 430 143 5 タイトルへ
460 90 550 143 2 戻る
END
# The gallery: its four buttons and the frames of its twenty cells (cells
# are never lit, so both pictures frame them alike).
cells="stroke '#c8d4f0'
fill '#101426'"
for c in $(seq 0 19); do
    x=$((100 + 90 * (c % 5))) y=$((133 + 65 * (c / 5)))
    cells="$cells
rectangle $((x - 2)),$((y - 2)) $((x + 81)),$((y + 61))"
done
screen cgmode1 cgmode2 '#3d2a5a' '#7a4f8a' 'ＣＧモード' "$cells
stroke none" <<'END'
80 73 147 127 1 前
147 73 215 127 1 次
230 73 430 127 5 タイトルへ
460 73 550 127 2 戻る
END
