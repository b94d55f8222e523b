#!/usr/bin/env bash
# The build matrix: libvesk.so from GCC and Clang at -O0, -O2 and -O3, each
# with and without -march=native (12 builds of the library), must give
# identical bits over the fixed vector set
# (vesk_digest compares digests), and each build passes the ABI guard (no
# fused multiply-add even with -march=native) and the resource test (no
# allocation, no outside call but sqrt): the digest and the resource test
# are build/release's.
# Usage: tools/matrix/run_matrix.sh   (JOBS=N for parallel compiles, default 2)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=build/matrix
jobs=${JOBS:-2}
mkdir -p "$root"
start=$SECONDS

# The -O3 builds are the presets' of CMakePresets.json (their Release
# configuration adds -O3 -DNDEBUG), built here only where tools/check.sh has
# not built them; the others go to build/matrix/.
declare -A presets=([gcc-O3]=release [clang-O3]=clang [gcc-O3-native]=native [clang-O3-native]=clang-native)
libs=()
for cc in gcc clang; do
  cxx=$([[ $cc == gcc ]] && echo g++ || echo clang++)
  for opt in -O0 -O2 -O3; do
    for arch in "" -march=native; do
      name=$cc$opt${arch:+-native}
      preset=${presets[$name]:-}
      if [[ -n $preset ]]; then
        dir=build/$preset
        { [[ -f $dir/CMakeCache.txt ]] || cmake --preset "$preset"; } >"$root/$name.log" 2>&1 ||
          { cat "$root/$name.log"; exit 1; }
      else
        dir=$root/$name
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None \
          -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
          "-DCMAKE_C_FLAGS=$opt $arch" "-DCMAKE_CXX_FLAGS=$opt $arch" \
          -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOLS=OFF -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_PYTHON=OFF >"$root/$name.log" 2>&1 ||
          { cat "$root/$name.log"; exit 1; }
      fi
      cmake --build "$dir" -j "$jobs" --target vesk >>"$root/$name.log" 2>&1 || { cat "$root/$name.log"; exit 1; }
      lib=$(ls "$dir"/src/libvesk.so.*.*.* | head -1)
      libs+=("$lib")
      echo "built $name ($((SECONDS - start)) s)"
    done
  done
done

# The digest tool and the resource test of build/release (built here only
# where tools/check.sh has not built them): each loads every build in turn.
{ [[ -f build/release/CMakeCache.txt ]] || cmake --preset release; } >"$root/release.log" 2>&1 &&
  cmake --build build/release -j "$jobs" --target vesk_digest vesk_resources_test >>"$root/release.log" 2>&1 ||
  { cat "$root/release.log"; exit 1; }
digest=build/release/tools/matrix/vesk_digest
resources=build/release/tests/threads/vesk_resources_test

status=0
for lib in "${libs[@]}"; do
  objs=$(find "$(dirname "$lib")" -path '*/vesk_core.dir/*.o' -o -path '*/vesk_host.dir/*.o' | tr '\n' ';')
  if ! out=$(tests/abi/abi_guard.sh "$lib" "$objs"); then
    echo "$out" | grep -E 'FAIL' | sed "s|^|$lib: |"
    status=1
  fi
done
((status == 0)) && echo "ABI guard: passed for all ${#libs[@]} builds"

# No allocation, no outside call but sqrt on its negative path, in every build.
resources_ok=1
for lib in "${libs[@]}"; do
  if ! out=$("$resources" "$lib"); then
    echo "$out" | grep -E 'FAIL' | sed "s|^|$lib: |"
    status=1
    resources_ok=0
  fi
done
((resources_ok)) && echo "resource test: passed for all ${#libs[@]} builds"

"$digest" "${libs[@]}" || status=1
echo "matrix: $((SECONDS - start)) s"
exit $status
