#!/usr/bin/env bash
# Fast-math flags through every channel, GCC and Clang: each build of
# libvesk.so (and of the floating-point environment test, an executable) gets
# -Ofast -ffast-math -funsafe-math-optimizations -ffp-contract=fast through one
# of CMAKE_CXX_FLAGS, CMAKE_CXX_FLAGS_<CONFIG> for each configuration, the
# shared, module and executable linker flags, or CXXFLAGS / CFLAGS / LDFLAGS in
# the environment at configure time (C flags alike).  Every build must pass the
# ABI guard (no load-time code but frame_dummy, no code that sets the
# floating-point control state), keep MXCSR at 0x1F80 from start-up through
# loading and calling every export, and give the bits of the plain build over
# the fixed vector set (vesk_digest of build/release).
#
# A channel that a preset of CMakePresets.json is is that preset's build tree
# (the plain builds: release and clang; GCC's CMAKE_CXX_FLAGS: packager-flags,
# with -march=native too; GCC's CMAKE_CXX_FLAGS_RELEASE: inject-config-flags;
# Clang's linker flags: inject-link-flags; GCC's environment:
# inject-environment), built here only where tools/check.sh has not built it;
# the others go to build/flag-channels/.
# Usage: tools/matrix/run_flag_channels.sh   (JOBS=N for parallel compiles, default 2)
set -uo pipefail
cd "$(dirname "$0")/../.."
root=build/flag-channels
jobs=${JOBS:-2}
mkdir -p "$root"
start=$SECONDS
flags="-Ofast -ffast-math -funsafe-math-optimizations -ffp-contract=fast"

libs=()
status=0
# check NAME DIR: the guard and the environment test of the build in DIR.
check() {
  local name=$1 dir=$2 lib out ok=1
  lib=$(ls "$dir"/src/libvesk.so.*.*.* | head -1)
  libs+=("$lib")
  if ! out=$(tests/abi/abi_guard.sh "$lib"); then
    echo "$out" | grep -E '^FAIL' | grep -v 'writable-data' | sed "s|^|$name: |"
    ok=0
  fi
  if ! out=$("$dir/tests/abi/vesk_fp_environment_test" "$lib" "$dir/src/host/standin"); then
    echo "$out" | head -3 | sed "s|^|$name: |"
    ok=0
  fi
  ((ok)) && echo "ok $name: guard and floating-point environment ($((SECONDS - start)) s)"
  ((ok)) || status=1
}

# build NAME CC CXX CONFIG [VAR=VALUE...] -- [ENV=VALUE...]
build() {
  local name=$1 cc=$2 cxx=$3 config=$4
  shift 4
  local defs=() envs=()
  while (($#)) && [[ $1 != -- ]]; do defs+=("-D$1"); shift; done
  (($#)) && shift
  envs=("$@")
  local dir=$root/$name
  rm -rf "$dir"
  env "${envs[@]}" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DVESK_BUILD_TOOLS=OFF -DVESK_BUILD_PYTHON=OFF "${defs[@]}" \
    >"$root/$name.log" 2>&1 || { cat "$root/$name.log"; return 1; }
  cmake --build "$dir" -j "$jobs" --target vesk vesk_fp_environment_test >>"$root/$name.log" 2>&1 ||
    { tail -30 "$root/$name.log"; return 1; }
  check "$name" "$dir"
}

# preset NAME PRESET [TARGET...]: the channel is the preset's build tree.
preset() {
  local name=$1 preset=$2 dir=build/$2
  shift 2
  { [[ -f $dir/CMakeCache.txt ]] || cmake --preset "$preset"; } >"$root/$name.log" 2>&1 &&
    cmake --build "$dir" -j "$jobs" --target vesk vesk_fp_environment_test "$@" >>"$root/$name.log" 2>&1 ||
    { tail -30 "$root/$name.log"; return 1; }
  check "$name" "$dir"
}

for cc in gcc clang; do
  cxx=$([[ $cc == gcc ]] && echo g++ || echo clang++)
  if [[ $cc == gcc ]]; then preset gcc-plain release vesk_digest || status=1
  else preset clang-plain clang || status=1; fi
  if [[ $cc == gcc ]]; then preset "$cc-CMAKE_CXX_FLAGS" packager-flags || status=1
  else build "$cc-CMAKE_CXX_FLAGS" $cc $cxx Release "CMAKE_CXX_FLAGS=$flags" "CMAKE_C_FLAGS=$flags" || status=1; fi
  for config in Release Debug RelWithDebInfo MinSizeRel; do
    upper=${config^^}
    if [[ $cc == gcc && $config == Release ]]; then
      preset "$cc-CMAKE_CXX_FLAGS_$upper" inject-config-flags || status=1
    else
      build "$cc-CMAKE_CXX_FLAGS_$upper" $cc $cxx $config \
        "CMAKE_CXX_FLAGS_$upper=$flags" "CMAKE_C_FLAGS_$upper=$flags" || status=1
    fi
  done
  if [[ $cc == clang ]]; then preset "$cc-linker-flags" inject-link-flags || status=1
  else build "$cc-linker-flags" $cc $cxx Release "CMAKE_SHARED_LINKER_FLAGS=$flags" \
         "CMAKE_MODULE_LINKER_FLAGS=$flags" "CMAKE_EXE_LINKER_FLAGS=$flags" || status=1; fi
  if [[ $cc == gcc ]]; then preset "$cc-environment" inject-environment || status=1
  else build "$cc-environment" $cc $cxx Release -- "CXXFLAGS=$flags" "CFLAGS=$flags" "LDFLAGS=$flags" || status=1; fi
done

# The bits: every build against the first (GCC, no injected flags).
build/release/tools/matrix/vesk_digest "${libs[@]}" | tail -3 || status=1
echo "flag channels: ${#libs[@]} builds, $((SECONDS - start)) s"
exit $status
