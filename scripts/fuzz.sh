#!/bin/sh
# Builds the picture fuzzer with clang, libFuzzer, AddressSanitizer and UBSan
# in build-fuzz and runs it for a while (default 60 seconds) from a corpus of
# valid pictures. Exits non-zero when the fuzzer finds a crash; the input
# that crashed is left in build-fuzz/fuzz as crash-*.
#
#   scripts/fuzz.sh [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-60}
cc=${CC:-clang-14}
cxx=${CXX:-clang++-14}

# Everything the loader runs (game core and platform layer) is instrumented
# for coverage; only the fuzzer itself links libFuzzer's main.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DKADOR_SANITIZE=address -DKADOR_FUZZERS=ON -DKADOR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target picture_fuzzer picture_fuzzer_seeds

corpus="$build/fuzz/picture-corpus"
mkdir -p "$corpus"
"$build/fuzz/picture_fuzzer_seeds" "$corpus"
cd "$build/fuzz"
# -close_fd_mask=2 hides the loader's own messages ("...というファイルがありません。"
# for every broken input); libFuzzer and the sanitizers still report.
exec "$build/fuzz/picture_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
  -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 "$corpus"
