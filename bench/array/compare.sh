#!/usr/bin/env bash
# The array benchmark before and after: builds vesk_array_bench twice, once
# against the library sources of BASE_REV (a copy of that commit's tree with
# this tree's bench/ in place of its own) and once against this tree, counts
# instructions per element of both under callgrind, times both in turn, one
# repetition each, again and again, and prints one table: for every row and
# each vesk column (the avx2 and sse2 levels, the scalar loop, the scalar
# export), ns per element at n = 4096 (distinct inputs) and at n = 10^6, and
# instructions per element, before, after and after / before.
#
#   bench/array/compare.sh BASE_REV [--repetitions=N]     (N: 5 by default)
#
# Build directories: a temporary one for BASE_REV, build/bench (or
# $VESK_BENCH_BUILD) for this tree, as bench/array/run.sh.  A few minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VESK_BENCH_BUILD:-$root/build/bench}

usage() { echo "usage: $0 BASE_REV [--repetitions=N]" >&2; exit 2; }
[[ $# -ge 1 ]] || usage
base_rev=$1
shift
reps=5
for a in "$@"; do
  case $a in
    --repetitions=*) reps=${a#--repetitions=} ;;
    *) usage ;;
  esac
done
[[ $reps =~ ^[1-9][0-9]*$ ]] || usage
commit=$(git -C "$root" rev-parse --verify --quiet "$base_rev^{commit}") || {
  echo "$0: $base_rev is not a commit of $root" >&2
  exit 2
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export CXX=${CXX:-g++} CC=${CC:-gcc}

# BASE_REV's tree, with the benchmark's sources of this tree.
mkdir "$tmp/base"
git -C "$root" archive "$commit" | tar -x -C "$tmp/base"
rm -rf "$tmp/base/bench"
cp -a "$root/bench" "$tmp/base/bench"

configure_and_build() {  # source directory, build directory
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVESK_BUILD_BENCH=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$2" -j4 --target vesk_array_bench >/dev/null
}
echo "building $base_rev (${commit:0:12}) and this tree" >&2
configure_and_build "$tmp/base" "$tmp/build-base"
configure_and_build "$root" "$build"
bins=("$tmp/build-base/bench/array/vesk_array_bench" "$build/bench/array/vesk_array_bench")
sides=(before after)

for i in 0 1; do
  if command -v valgrind >/dev/null; then
    echo "counting instructions under callgrind: ${sides[i]}" >&2
    mkdir "$tmp/cg-$i"
    valgrind --tool=callgrind --callgrind-out-file="$tmp/cg-$i/cg.%p" "${bins[i]}" --icount >/dev/null 2>&1
    awk '/^desc: Trigger: Client Request: /{sub(/^desc: Trigger: Client Request: /, ""); label=$0}
         /^summary: /{if (label != "") print label, $2; label=""}' "$tmp/cg-$i"/cg.* >"$tmp/counts-$i"
  else
    : >"$tmp/counts-$i"
  fi
done

# The two builds in turn, so that a slow spell of the shared machine falls on
# both alike; the table keeps each figure's fastest repetition.
for ((rep = 1; rep <= reps; ++rep)); do
  for i in 0 1; do
    "${bins[i]}" --rows-only --vesk-only --repetitions=1 --tsv="$tmp/times-$i.$rep" >/dev/null 2>&1
  done
  echo "timing: repetition $rep of $reps done" >&2
done

python3 - "$tmp" "$reps" "$base_rev" <<'EOF'
import sys

tmp, reps, base_rev = sys.argv[1], int(sys.argv[2]), sys.argv[3]
columns = ["avx2", "sse2", "scalar loop", "vesk export"]
configs = ["n = 4096", "n = 10^6"]


def read(path):
    """{label: value} from "label value" lines (the label may hold spaces)."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            label, _, value = line.rstrip("\n").rpartition(" ")
            if label:
                out[label] = float(value)
    return out


times, counts, rows = [], [], []
for i in (0, 1):
    best = {}
    for rep in range(1, reps + 1):
        for label, t in read(f"{tmp}/times-{i}.{rep}").items():
            best[label] = min(t, best.get(label, t))
            row = label.split("|", 1)[1].rsplit("|", 1)[0]  # config|row|column; a row may hold "|x|"
            if i == 1 and row not in rows:
                rows.append(row)
    times.append(best)
    counts.append({k: v / 4096 for k, v in read(f"{tmp}/counts-{i}").items()})


def cells(before, after, prec):
    if before is None or after is None:
        return ["–" if before is None else f"{before:.{prec}f}", "–" if after is None else f"{after:.{prec}f}", "–"]
    return [f"{before:.{prec}f}", f"{after:.{prec}f}", f"{after / before:.3f}"]


print(f"vesk-array before ({base_rev}) and after (this tree): ns per element, the fastest of {reps} "
      "repetitions of each build in turn; instructions per element at n = 4096 (callgrind)\n")
head = ["row", "column"]
for c in configs:
    head += [f"ns {c} before", "after", "after / before"]
head += ["instr before", "after", "after / before"]
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for row in rows:
    for col in columns:
        line = [row, col]
        if all(f"{c}|{row}|{col}" not in times[1] for c in configs):
            continue
        for c in configs:
            key = f"{c}|{row}|{col}"
            line += cells(times[0].get(key), times[1].get(key), 2)
        key = f"{row}|{col}"
        line += cells(counts[0].get(key), counts[1].get(key), 1)
        print("| " + " | ".join(line) + " |")
EOF
