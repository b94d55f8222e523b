#!/usr/bin/env bash
# Builds libvesk.so and the benchmark (optimised), counts instructions per
# call under callgrind, times every row and prints the table.
#
#   bench/run.sh [Google Benchmark flags]     e.g. --benchmark_repetitions=9
#
# Build directory: build/bench (or $VESK_BENCH_BUILD).  A few minutes at most.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BENCH_BUILD:-$root/build/bench}

# The compilers come from $CXX and $CC on the first configuration (g++ and gcc
# by default); a later change needs a fresh build directory.
export CXX=${CXX:-g++} CC=${CC:-gcc}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVESK_BUILD_BENCH=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j4 >/dev/null
bin=$build/bench/vesk_bench

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
counts=()
if command -v valgrind >/dev/null; then
  echo "counting instructions under callgrind" >&2
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.%p" "$bin" --icount >/dev/null 2>&1
  # One dump per row and peer: its label, then its total of executed instructions.
  awk '/^desc: Trigger: Client Request: /{label=$5}
       /^summary: /{if (label != "") print label, $2; label=""}' "$tmp"/cg.* >"$tmp/counts"
  counts=(--icount-file="$tmp/counts")
else
  echo "valgrind not found: no instruction counts" >&2
fi

echo "timing" >&2
# Repetitions in random order, so that a slow spell of the shared machine does
# not fall on one peer; the table keeps each row's fastest repetition.
"$bin" "${counts[@]}" --benchmark_repetitions=7 --benchmark_min_time=0.04 \
  --benchmark_enable_random_interleaving=true "$@"
