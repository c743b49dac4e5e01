#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes against the direction of the libraries:
#   platform <- resources, graphics <- text <- screen <- screens <- app
#   platform <- audio <- screens;  text <- save <- screens
#   platform <- interp; text, screen and audio implement its host roles and
#   see of it only interp/Host.h, the roles; the rest reach it through app
# and when game code outside platform/ includes a toolkit header (Qt, SDL,
# FreeType, fontconfig, FluidSynth); the authors' tools may. Usage:
# check-includes.sh [ROOT]
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2

# The folders a folder's files may include from (its own included): the
# graph as it is, kept tight so that a new edge is a decision.
allowed() {
    case "$1" in
        platform) echo "platform" ;;
        resources) echo "platform resources" ;;
        graphics) echo "platform graphics" ;;
        interp) echo "platform interp" ;;
        text) echo "platform resources graphics text" ;;
        screen) echo "platform resources graphics text screen" ;;
        audio) echo "platform audio" ;;
        save) echo "platform resources graphics text save" ;;
        screens) echo "platform resources graphics text screen audio save screens" ;;
        app) echo "platform resources graphics text screen audio interp save screens app" ;;
        tools) echo "platform resources graphics text interp tools" ;;
        *) echo "*" ;;
    esac
}

# The folders whose files implement the interpreter's host roles: they may
# include interp/Host.h and nothing else of the interpreter.
implements_roles() {
    case "$1" in
        text | screen | audio | screens) return 0 ;;
        *) return 1 ;;
    esac
}

found="$(mktemp)" || exit 2
trap 'rm -f "$found"' EXIT
for dir in platform resources graphics interp text screen audio save screens app tools; do
    [ -d "$dir" ] || continue
    ok="$(allowed "$dir")"
    for file in $(find "$dir" -name '*.h' -o -name '*.cpp' | sort); do
        grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' "$file" | while IFS= read -r line; do
            target="$(printf '%s\n' "$line" | sed 's/^[^"]*"\([^"/]*\)\/.*$/\1/')"
            case " $ok " in
                *" $target "*) continue ;;
            esac
            if [ "$target" = interp ] && implements_roles "$dir" &&
                printf '%s\n' "$line" | grep -q '"interp/Host\.h"'; then
                continue
            fi
            echo "$file:${line%%:*}: $dir/ must not include from $target/"; echo x >&3
        done
        if [ "$dir" != platform ] && [ "$dir" != tools ]; then
            grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*<\(Q[A-Za-z]*\|SDL[^>]*\|ft2build\.h\|freetype/[^>]*\|fontconfig/[^>]*\|fluidsynth[^>]*\)>' "$file" |
                while IFS= read -r line; do
                    echo "$file:${line%%:*}: toolkit header outside platform/"; echo x >&3
                done
        fi
    done
done 3>"$found"
if [ -s "$found" ]; then
    exit 1
fi
echo "includes follow the direction of the libraries"
