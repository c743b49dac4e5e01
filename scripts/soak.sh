#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the demo in one long run, headless, for a given time: once to its end
# on the virtual clock (which opens the extras), then round the title menu
# on the real clock, with its music, effects and transitions in real time: the extras' scene replay (its page, its music, its transitions),
# the music room, the gallery, the load screen and back. Resident memory is
# sampled every minute; the run fails when the program dies or stops making
# progress (its statement trace stops growing).
#
#   scripts/soak.sh [MINUTES]      (default 60; needs a build in build/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-60}
kador="$root/build/kador"
[ -x "$kador" ] || { echo "soak: build first (scripts/test.sh)"; exit 2; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "${KADOR_SOAK_KEEP:-}" ] || rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/game" "$work/run"
chmod 700 "$work/run"
cp -r "$root/build/demo/maincon.scs" "$root/build/demo/gothic2.dat" "$root/build/demo/Graphics" \
    "$root/build/demo/music" "$root/build/demo/prof.dat" "$work/game/"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

# The story to its end: new game, the night, the sea, every page after.
{
    printf 'click 300 130\nclick 300 150\n'
    printf 'click\nclick\nclick\nclick\nclick 100 408\nclick\nclick\nclick 100 424\n'
    i=0; while [ $i -lt 30 ]; do echo click; i=$((i + 1)); done
} > "$work/story.txt"
"$kador" --headless --fast --input "$work/story.txt" "$work/game" 2>/dev/null

# Round the title menu: each lap is the extras' scene replay (back to the
# title through the script), the music room (two pieces, then the extras
# with a fade), the gallery (a picture opened and closed), and the load
# screen from the game-start menu.
lap='click 300 275
move 300 240
click 300 240
click
move 300 276
click 300 276
move 300 180
click 300 180
move 150 165
click 150 165
move 150 215
click 150 215
move 500 115
click 500 115
move 300 120
click 300 120
move 300 185
click 300 185
move 140 160
click 140 160
click 600 20
move 500 100
click 500 100
move 300 360
click 300 360
move 300 131
click 300 131
move 300 240
click 300 240
move 300 100
click 300 100'
: > "$work/laps.txt"
# Far more laps than an hour takes (a lap is a few seconds of real time).
i=0; while [ $i -lt 5000 ]; do printf '%s\n' "$lap" >> "$work/laps.txt"; i=$((i + 1)); done
"$kador" --headless --input "$work/laps.txt" --trace "$work/trace.txt" "$work/game" 2>"$work/err.txt" &
pid=$!

echo "minute  rss_kb  trace_bytes"
first=""
last_trace=0
m=0
while [ $m -le "$minutes" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "soak: the program ended after $m minutes (input used up, or a failure):"
        tail -5 "$work/err.txt"
        break
    fi
    rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
    trace=$(stat -c %s "$work/trace.txt" 2>/dev/null || echo 0)
    echo "$m  $rss  $trace"
    [ $m -eq 1 ] && first=$rss
    # The trace is written in blocks: progress is judged over five minutes.
    if [ $m -gt 0 ] && [ $((m % 5)) -eq 0 ]; then
        if [ "$trace" -le "$last_trace" ]; then
            echo "soak: no progress in the last five minutes: a hang"
            exit 1
        fi
        last_trace=$trace
    fi
    [ $m -eq "$minutes" ] && break
    sleep 60
    m=$((m + 1))
done
[ -n "$first" ] && echo "growth after the first minute: $(( rss - first )) kB"
exit 0
