#!/usr/bin/env bash
# The batch speed of the vesk tool, in lines a second, on mixed input: every
# function, arguments as 17-digit decimals and as bit patterns, magnitudes
# over many binades (awk's generator with a fixed seed), and, for comparison,
# one trivial line repeated.  Prints the median of 5 runs of each.
# Usage: bench/tool_speed.sh [VESK] [LINES]   (default
#        build/release/tools/vesk/vesk, 2000000 lines)
set -euo pipefail
TIMEFORMAT=%R
vesk=${1:-build/release/tools/vesk/vesk}
lines=${2:-2000000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

awk -v n="$lines" 'BEGIN {
  srand(20261223)
  split("exp log pow sqrt sin cos sincos atan abs floor mod", f, " ")
  for (i = 0; i < n; ++i) {
    name = f[1 + int(rand() * 11)]
    x = (rand() < 0.5 ? -1 : 1) * exp((rand() - 0.5) * 60)
    y = (rand() < 0.5 ? -1 : 1) * exp((rand() - 0.5) * 8)
    ax = i % 4 == 0 ? sprintf("0x%08X%08X", int(rand() * 4294967296), int(rand() * 4294967296)) : sprintf("%.17g", x)
    if (name == "pow" || name == "mod") print name, ax, sprintf("%.17g", y)
    else print name, ax
  }
}' > "$dir/mixed"
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; ++i) print "abs 1" }' > "$dir/repeated"

rate() {  # median lines/s of 5 runs over file $1
  local t
  for _ in 1 2 3 4 5; do
    t=$( { time "$vesk" --batch "$1" >/dev/null 2>&1; } 2>&1 )
    awk -v n="$lines" -v t="$t" 'BEGIN { printf "%.0f\n", (t > 0 ? n / t : 0) }'
  done | sort -n | sed -n 3p
}
echo "mixed input:    $(rate "$dir/mixed") lines/s ($lines lines, median of 5)"
echo "'abs 1' lines:  $(rate "$dir/repeated") lines/s"
