#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The sanitizer builds: ThreadSanitizer and AddressSanitizer +
# UndefinedBehaviorSanitizer, each over the whole suite (the end-to-end tests
# run the sanitized program too).
set -e
cd "$(dirname "$0")/.."
jobs="$(nproc)"

# Qt is not built with ThreadSanitizer, so its own internals are not checked.
export TSAN_OPTIONS="suppressions=$(pwd)/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1"
cmake -S . -B build-tsan -DKADOR_SANITIZE=thread -DKADOR_BENCHMARKS=OFF -DKADOR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-tsan -j"$jobs"
(cd build-tsan && ctest --output-on-failure -j"$jobs")

export ASAN_OPTIONS="detect_leaks=0 abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
cmake -S . -B build-asan -DKADOR_SANITIZE=address -DKADOR_BENCHMARKS=OFF -DKADOR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")
