#!/usr/bin/env bash
# Builds the libFuzzer target (clang, -fsanitize=fuzzer,address,undefined, in
# build/fuzz) and runs it from the committed corpus and seeds made from the
# catalogue of hard inputs (verify/catalogue: a pair as x and y, a single x
# with -x; in build/fuzz/catalogue) for a bounded time.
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

# One 16-byte seed per catalogue entry: x and y as little-endian words.
rm -rf "$build/catalogue" && mkdir -p "$build/catalogue"
n=0
escapes() {  # 0x and 16 hex digits -> printf escapes of its bytes, lowest first
  local h=${1#0x} i
  out=
  for ((i = 14; i >= 0; i -= 2)); do out+="\\x${h:i:2}"; done
}
for file in verify/catalogue/*.txt; do
  [[ $file == */CMakeLists.txt ]] && continue
  while read -r x y _; do
    [[ $x == 0x* ]] || continue
    [[ $y == 0x* ]] || printf -v y '0x%016X' $((x ^ (1 << 63)))
    escapes "$x" && first=$out && escapes "$y"
    printf "$first$out" >"$build/catalogue/$(basename "$file" .txt)-$((n++))"
  done < <(sed 's/#.*//' "$file")
done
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
