#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers with clang, libFuzzer, AddressSanitizer and UBSan in
# build-fuzz and runs each for a while (default 20 seconds each) from its
# seeds: pictures, save slots, scripts, "usr0.dat", "prof.dat", the glyph
# file, the click map's BMPs, sound files, name tables, "window.conf" and
# --input scripts (fuzz/Targets.h). The three small text readers get half
# the time each. Exits non-zero when a
# fuzzer finds a crash; the input that crashed is left in build-fuzz/fuzz as
# crash-* (add it to the target's seeds so the test suite keeps it).
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-20}
[ $# -gt 0 ] && shift
targets=${*:-picture slot script flags seenlist glyphs bitmap audio names windowconf input readtext}
cc=${CC:-clang-14}
cxx=${CXX:-clang++-14}

# Everything the readers run (game core and platform layer) is instrumented
# for coverage; only the fuzzers themselves link libFuzzer's main.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DKADOR_SANITIZE=address -DKADOR_FUZZERS=ON -DKADOR_BENCHMARKS=OFF >/dev/null
for t in $targets; do
  cmake --build "$build" -j"$(nproc)" --target "${t}_fuzzer" "${t}_fuzzer_seeds"
done

cd "$build/fuzz"
for t in $targets; do
  corpus="$build/fuzz/$t-corpus"
  mkdir -p "$corpus"
  "$build/fuzz/${t}_fuzzer_seeds" "$corpus"
  budget=$seconds
  leaks=1
  case $t in
    names|windowconf|input) budget=$(( (seconds + 1) / 2 )) ;;
    # SDL_mixer's decoders leak a few kB on some broken files (the probe
    # refuses those it knows of); that is theirs and bounded, and would stop
    # the run before it finds anything else, or fail it at its exit.
    audio) leaks=0 ;;
  esac
  # -close_fd_mask=2 hides the readers' own messages ("...というファイルが
  # ありません。" for every broken input); libFuzzer and the sanitizers still
  # report.
  asan="ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}"
  if [ "$leaks" = 0 ]; then asan="ASAN_OPTIONS=detect_leaks=0"; fi
  env "$asan" "$build/fuzz/${t}_fuzzer" -max_total_time="$budget" -detect_leaks=$leaks -max_len=65536 -timeout=20 \
    -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 "$corpus"
done
