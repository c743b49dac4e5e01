#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-program figures on a real X server (Xvfb, 1920 x 1080):
#   - start to first frame: the program on a game whose script shows one
#     picture and waits, ended by an empty input script at that wait, against
#     minimal-window showing the same picture (hyperfine, median of runs);
#   - resident memory at that waiting page against minimal-window kept open;
#   - CPU share of one core while reading: a page of text typed at the normal
#     speed (3 s of it), then the page wait with its wait mark (scale 1 and 2, full screen),
#     against typing-window, a plain widget typing the same text at the same pace;
#   - CPU share while a button screen waits for the pointer: the demo game at
#     its title menu (its logo ends about 3 s after the start).
# reading-cpu.sh beside it gives the reading figure in nanoseconds, round
# after round.
# Usage: window-figures.sh [BUILD_DIR] [OTHER_KADOR]  (OTHER_KADOR: measured
# alongside, e.g. an older build). Needs xvfb-run and hyperfine.
set -e
build="$(cd "${1:-$(dirname "$0")/../../build}" && pwd)"
other="$2"
kador="$build/kador"
tool="$build/tools/kador-tool"
minimal="$build/bench/window/minimal-window"
typing="$build/bench/window/typing-window"
demo="$build/demo"
for f in "$kador" "$tool" "$minimal" "$typing" "$demo/gothic2.dat" "$demo/maincon.scs" "$demo/Graphics/bg1.gsa" \
    "$demo/Graphics/start01.sga"; do
    [ -e "$f" ] || { echo "window-figures: missing $f (build the project and the demo first)" >&2; exit 2; }
done
command -v xvfb-run > /dev/null && command -v hyperfine > /dev/null ||
    { echo "window-figures: needs xvfb-run and hyperfine (scripts/install-deps.sh)" >&2; exit 2; }

work="$(mktemp -d /tmp/kador-figures-XXXXXX)"
trap 'rm -rf "$work"' EXIT
# Two games sharing the demo's glyph file and first picture.
. "$(dirname "$0")/figure-games.sh"
figure_game "$work" first "$demo" "$tool" '#init' '#graphic draw 0 "bg1.gsa"' '%'
reading_game "$work" "$demo" "$tool"
: > "$work/no-input.txt"
# A copy of the demo, so its runs leave nothing in the build's.
mkdir -p "$work/demo"
cp -r "$demo/maincon.scs" "$demo/gothic2.dat" "$demo/prof.dat" "$demo/Graphics" "$demo/music" "$work/demo/"

# sample NAME FROM TO COMMAND...: the CPU share of one core the command takes
# between seconds FROM and TO of its run, and its resident memory then.
cat > "$work/sample.sh" <<'SAMPLE'
runs=0
sample() {
    name="$1"; from="$2"; to="$3"; shift 3
    # A settings folder of its own: a window remembered from another run
    # (full screen) would overrule the size asked for.
    runs=$((runs + 1))
    XDG_CONFIG_HOME="$XDG_CONFIG_HOME/run-$runs" "$@" > /dev/null 2>&1 &
    pid=$!
    tick=$(getconf CLK_TCK)
    sleep "$from"
    a=$(awk '{print $14 + $15}' /proc/$pid/stat)
    sleep "$(echo "$to - $from" | bc)"
    b=$(awk '{print $14 + $15}' /proc/$pid/stat)
    rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
    kill $pid 2> /dev/null || true
    wait $pid 2> /dev/null || true
    printf '%-36s cpu %6s %% of a core (%ss..%ss), resident %s kB\n' "$name" \
        "$(echo "scale=2; 100 * ($b - $a) / $tick / ($to - $from)" | bc)" "$from" "$to" "$rss"
}
SAMPLE

{
    echo "set -e"
    echo ". '$work/sample.sh'"
    echo "cd '$work'"
    # The runs neither read nor leave a remembered window of the user's.
    echo "export XDG_CONFIG_HOME='$work/config'"
    echo "hyperfine --warmup 3 --runs 30 -N --export-json '$work/start.json' \\"
    echo "    -n minimal-window '$minimal $work/bg1.png' \\"
    [ -n "$other" ] && echo "    -n other '$other --input $work/no-input.txt $work/first' \\"
    echo "    -n kador '$kador --input $work/no-input.txt $work/first'"
    echo "sample 'minimal-window, open' 2 4 $minimal $work/bg1.png --stay"
    # "text wait 1": 18 ms a character.
    echo "sample 'typing-window, typing a page' 0.6 3.6 $typing $work/bg1.png $work/reading-lines.txt 18"
    for k in kador ${other:+other}; do
        bin=$kador
        [ "$k" = other ] && bin=$other
        echo "sample '$k, waiting page (no text)' 2 4 $bin $work/first"
        echo "sample '$k, title menu waiting' 8 18 $bin $work/demo"
        for scale in 1 2; do
            echo "sample '$k scale $scale, typing a page' 0.6 3.6 $bin --scale $scale $work/reading"
            echo "sample '$k scale $scale, page wait' 7 17 $bin --scale $scale $work/reading"
        done
        # Full screen came with the display modes: not in older builds.
        if [ "$k" = kador ]; then
            echo "sample '$k full screen, typing a page' 0.6 3.6 $bin --fullscreen $work/reading"
            echo "sample '$k full screen, page wait' 7 17 $bin --fullscreen $work/reading"
        fi
    done
} > "$work/inside.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" sh "$work/inside.sh"
python3 - "$work/start.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
base = r["minimal-window"]["median"]
for name, x in r.items():
    print(f"start to first frame, median {name}: {x['median'] * 1000:.1f} ms ({x['median'] / base:.2f}x minimal-window)")
PY
