#!/usr/bin/env bash
# Builds the libFuzzer target (the preset fuzz: clang,
# -fsanitize=fuzzer,address,undefined, in build/fuzz) and runs it from the
# committed corpus and seeds made from the catalogue of hard inputs by its
# reader (vesk_fuzz_seeds: a pair as x and y, a single x with -x; in
# build/fuzz/catalogue) for a bounded time.
# Usage: fuzz/run_fuzz.sh [SECONDS]   (default 60; e.g. 3600 for a long run)
# New inputs go to build/fuzz/corpus; the committed fuzz/corpus is only read.
# A crash or broken invariant leaves its input in build/fuzz/ (crash-*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-2}"
mkdir -p "$build/corpus"

# One 16-byte seed per catalogue entry (fuzz/catalogue_seeds.cpp).
rm -rf "$build/catalogue" && mkdir -p "$build/catalogue"
"$build/fuzz/vesk_fuzz_seeds" "$build/catalogue"
cd "$build"
status=0
./fuzz/vesk_fuzz -max_total_time="$seconds" -print_final_stats=1 -max_len=16 corpus ../../fuzz/corpus catalogue \
  >fuzz.log 2>&1 || status=$?
grep -vE '^#[0-9]+\s+(NEW|REDUCE|pulse)' fuzz.log | tail -25
if ((status != 0)); then
  echo "fuzzing FAILED (status $status); the input is in $build/crash-* (replay: $build/fuzz/vesk_fuzz FILE)"
  exit 1
fi
echo "fuzzing: no crash and no broken invariant in $seconds s"
