# SPDX-License-Identifier: GPL-3.0-or-later
# The games of the window figures, sourced by window-figures.sh and
# reading-cpu.sh. figure_game WORK NAME DEMO TOOL SCRIPT... makes the game
# WORK/NAME from the script lines given (in UTF-8), with the demo's glyph
# file and first picture; reading_game WORK DEMO TOOL makes WORK/reading,
# twelve lines typed at "text wait 1" without a wait (three pages: over 5 s
# of typing), and WORK/reading-lines.txt, the same lines for typing-window;
# both leave the picture as WORK/bg1.png.
figure_game() {
    fg_work="$1"; fg_name="$2"; fg_demo="$3"; fg_tool="$4"
    shift 4
    mkdir -p "$fg_work/$fg_name/Graphics"
    cp "$fg_demo/gothic2.dat" "$fg_work/$fg_name/"
    cp "$fg_demo/Graphics/bg1.gsa" "$fg_work/$fg_name/Graphics/"
    printf '%s\n' "$@" > "$fg_work/$fg_name.txt"
    "$fg_tool" pack --form 2 --utf8 "$fg_work/$fg_name.txt" "$fg_work/$fg_name/maincon.scs"
    [ -e "$fg_work/bg1.png" ] || "$fg_tool" decode "$fg_demo/Graphics/bg1.gsa" "$fg_work/bg1.png"
}

reading_game() {
    rg_line='高橋太郎は、見知らぬ丘の上で目を覚ました。空は高い。'
    set -- "$1" reading "$2" "$3" '#init' '#text wait 1' '#graphic draw 0 "bg1.gsa"' '#text frame on'
    for rg_i in 1 2 3 4 5 6 7 8 9 10 11 12; do set -- "$@" "$rg_line"; done
    figure_game "$@" '%'
    sed -n '5,16p' "$1/reading.txt" > "$1/reading-lines.txt"
}
