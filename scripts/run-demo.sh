#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the player and its tools, makes the demo
# game and runs it. Extra arguments go to the player (e.g. --scale 2).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target kador kador-tool demo
exec ./build/kador "$@" build/demo
