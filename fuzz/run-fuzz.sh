#!/usr/bin/env bash
# Builds the level-file fuzz target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it, seeded from the level set. Usage: fuzz/run-fuzz.sh [seconds, default 300] [libFuzzer flags]
# The corpus and any crash files stay in build-fuzz/ (not committed).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
shift || true
out=build-fuzz
mkdir -p "$out/corpus" "$out/artifacts"

clang++ -std=c++20 -g -O1 -Isrc -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  fuzz/fuzz_levelfile.cpp src/board/levelfile.cpp -o "$out/fuzz_levelfile"

cp -n levels/level*.txt "$out/corpus/" 2>/dev/null || true
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$out/fuzz_levelfile" "$out/corpus" -max_len=4096 -max_total_time="$seconds" \
  -dict=fuzz/levelfile.dict -artifact_prefix="$out/artifacts/" -print_final_stats=1 "$@"
