#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs the whole test suite.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# CI treats compiler warnings as errors.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKADOR_BENCHMARKS=ON -DKADOR_WERROR=$werror
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)"
