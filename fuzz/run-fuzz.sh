#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-fuzz/) and runs one of them from its corpus under fuzz/.
# Usage: fuzz/run-fuzz.sh TARGET [seconds, default 300] [libFuzzer flags]   (TARGET: levelfile, packet or progress)
#        fuzz/run-fuzz.sh TARGET --build-only                               builds the target, runs nothing
# New inputs and any crash files stay in build-fuzz/ (not committed); the committed corpus is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
target="$1"
seconds="${2:-300}"
shift 2 || shift || true
out=build-fuzz

cmake -S . -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBIX_FUZZ=ON \
  -DZORBIX_SANITIZE=address,undefined >/dev/null
cmake --build "$out" -j"$(nproc)" --target "fuzz_$target" >/dev/null
if [ "$seconds" = --build-only ]; then
  exit 0
fi

mkdir -p "$out/corpus-$target" "$out/artifacts-$target"
dictionary=()
if [ -f "fuzz/$target.dict" ]; then
  dictionary=(-dict="fuzz/$target.dict")
fi
# Leak reports are off: SDL keeps allocations until exit, and the game allocates nothing per input.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$out/fuzz/fuzz_$target" "$out/corpus-$target" "fuzz/corpus-$target" -max_len=4096 \
  -max_total_time="$seconds" "${dictionary[@]}" -artifact_prefix="$out/artifacts-$target/" \
  -print_final_stats=1 "$@"
