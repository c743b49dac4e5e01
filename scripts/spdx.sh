#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence line of every source file: "SPDX-License-Identifier:
# GPL-3.0-or-later" in its first lines (after a "#!" line in scripts).
#   spdx.sh [ROOT]        fails, naming each source file without it
#   spdx.sh --add [ROOT]  puts it at the top of each one that lacks it
add=0
[ "$1" = --add ] && { add=1; shift; }
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
line="SPDX-License-Identifier: GPL-3.0-or-later"
missing=0
for file in $(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.sh' 'CMakeLists.txt' '*.cmake' 2>/dev/null |
    grep -v '^build' | sort); do
    [ -f "$file" ] || continue
    head -n 3 "$file" | grep -q "$line" && continue
    if [ "$add" -eq 0 ]; then
        echo "$file: no licence line ($line)"
        missing=1
        continue
    fi
    case "$file" in
        *.cpp | *.h) comment="// $line" ;;
        *) comment="# $line" ;;
    esac
    tmp="$file.spdx.$$"
    if head -n 1 "$file" | grep -q '^#!'; then
        { head -n 1 "$file"; echo "$comment"; tail -n +2 "$file"; } > "$tmp"
    else
        { echo "$comment"; cat "$file"; } > "$tmp"
    fi
    chmod --reference="$file" "$tmp" && mv "$tmp" "$file"
done
[ "$missing" -eq 0 ] || exit 1
[ "$add" -eq 1 ] || echo "every source file carries its licence line"
