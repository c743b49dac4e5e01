#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The include-direction check fails on a tree with a back-include and a
# toolkit header outside the platform layer, and names both.
checker="$1"
tree="$(mktemp -d)" || exit 2
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/interp" "$tree/graphics" "$tree/app"
printf '#include "platform/Files.h"\n#include "app/MainForm.h"\n' > "$tree/interp/Loop.cpp"
printf '#include <QWidget>\n' > "$tree/graphics/Picture.h"
printf '#include "interp/Host.h"\n#include "screen/Screen.h"\n' > "$tree/app/Form.cpp"
out="$(sh "$checker" "$tree")"
rc=$?
echo "$out"
[ $rc -eq 1 ] || { echo "expected exit 1, got $rc"; exit 1; }
echo "$out" | grep -q 'interp/Loop.cpp:2: interp/ must not include from app/' || exit 1
echo "$out" | grep -q 'graphics/Picture.h:1: toolkit header outside platform/' || exit 1
[ "$(echo "$out" | wc -l)" -eq 2 ] || { echo "app/ may include from every folder"; exit 1; }
