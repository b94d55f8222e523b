#!/usr/bin/env bash
# Builds the array library's benchmark (optimised), counts instructions per
# element under callgrind, times every row and the sweep of sin and cos over
# the binades of the argument, and prints the tables; with --plot, also
# draws the sweep as an SVG (plot_sweep.py).
#
#   bench/array/run.sh [--plot=FILE.svg] [--repetitions=N]
#
# Build directory: build/bench (or $VESK_BENCH_BUILD).  About 3 minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VESK_BENCH_BUILD:-$root/build/bench}

plot= args=()
for a in "$@"; do
  case $a in
    --plot=?*) plot=${a#--plot=} ;;
    *) args+=("$a") ;;
  esac
done

export CXX=${CXX:-g++} CC=${CC:-gcc}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVESK_BUILD_BENCH=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j4 --target vesk_array_bench >/dev/null
bin=$build/bench/array/vesk_array_bench

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
counts=()
if command -v valgrind >/dev/null; then
  echo "counting instructions under callgrind" >&2
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.%p" "$bin" --icount >/dev/null 2>&1
  # One dump per row and peer: its label ("exp|avx2"), then its instructions.
  awk '/^desc: Trigger: Client Request: /{sub(/^desc: Trigger: Client Request: /, ""); label=$0}
       /^summary: /{if (label != "") print label, $2; label=""}' "$tmp"/cg.* >"$tmp/counts"
  counts=(--icount-file="$tmp/counts")
else
  echo "valgrind not found: no instruction counts" >&2
fi

echo "timing" >&2
"$bin" "${counts[@]}" --sweep-file="$tmp/sweep" "${args[@]}"
if [[ -n $plot ]]; then
  python3 "$root/bench/array/plot_sweep.py" "$tmp/sweep" "$plot"
  echo "wrote $plot" >&2
fi
