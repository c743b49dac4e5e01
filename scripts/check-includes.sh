#!/bin/sh
# Fails when a source file includes against the direction of the libraries:
#   platform <- resources, graphics <- text <- screen <- audio, save, screens <- app
#   platform <- interp (reached by the rest only through interp/Host.h's host;
#   save/ stores the interpreter's block through an interface of its own)
# and when game code outside platform/ includes a toolkit header (Qt, SDL,
# FreeType, fontconfig, FluidSynth); the authors' tools may. Usage:
# check-includes.sh [ROOT]
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2

# The folders a folder's files may include from (its own included).
allowed() {
    case "$1" in
        platform) echo "platform" ;;
        resources) echo "platform resources" ;;
        graphics) echo "platform graphics" ;;
        interp) echo "platform interp" ;;
        text) echo "platform resources graphics text" ;;
        screen) echo "platform resources graphics text screen" ;;
        audio) echo "platform resources graphics text screen audio" ;;
        save) echo "platform resources graphics text screen audio save" ;;
        screens) echo "platform resources graphics text screen audio interp save screens" ;;
        app) echo "platform resources graphics text screen audio interp save screens app" ;;
        tools) echo "platform resources graphics text screen interp tools" ;;
        *) echo "*" ;;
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
                *" $target "*) ;;
                *) echo "$file:${line%%:*}: $dir/ must not include from $target/"; echo x >&3 ;;
            esac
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
