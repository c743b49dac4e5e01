#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds kador and makes its Debian package,
# build/kador_VERSION_ARCH.deb (and its debug symbols,
# build/kador-dbgsym_VERSION_ARCH.ddeb), from the install rules (CPack).
#   JOBS=N ./scripts/package.sh      (default: one build job per processor)
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"${JOBS:-$(nproc)}"
cd build
cpack -G DEB
ls -1 "$PWD"/kador_*.deb
