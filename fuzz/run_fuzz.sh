#!/usr/bin/env bash
# Builds the libFuzzer target (clang, -fsanitize=fuzzer,address,undefined, in
# build/fuzz) and runs it from the committed corpus for a bounded time.
# Usage: fuzz/run_fuzz.sh [SECONDS]   (default 60; e.g. 3600 for a long run)
# New inputs go to build/fuzz/corpus; the committed fuzz/corpus is only read.
# A crash or broken invariant leaves its input in build/fuzz/ (crash-*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
  -DVESK_BUILD_FUZZ=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target vesk_fuzz
mkdir -p "$build/corpus"
cd "$build"
status=0
./fuzz/vesk_fuzz -max_total_time="$seconds" -print_final_stats=1 -max_len=16 corpus ../../fuzz/corpus \
  >fuzz.log 2>&1 || status=$?
grep -vE '^#[0-9]+\s+(NEW|REDUCE|pulse)' fuzz.log | tail -25
if ((status != 0)); then
  echo "fuzzing FAILED (status $status); the input is in $build/crash-* (replay: $build/fuzz/vesk_fuzz FILE)"
  exit 1
fi
echo "fuzzing: no crash and no broken invariant in $seconds s"
