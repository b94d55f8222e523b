#!/usr/bin/env bash
# Builds and runs every test: GCC and Clang, -O3 -march=native, a packager's
# fast-math flags, and the sanitizers (each with the bit-exact tests, the quick
# differential campaign, the ABI guard, the tool tests, and the array library
# at every level with its ABI guard and Python module), then the build
# matrix, ThreadSanitizer, a bounded fuzzing run, the installed consumers and
# the Debian packages.  Exits non-zero on the first failure.
# Usage: tools/check.sh   (FUZZ_SECONDS=N for the fuzzing run, default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

step() { printf '\n=== %s === (%ds)\n' "$*" "$SECONDS"; }

for preset in release clang native clang-native packager-flags debug; do
  step "build and test: $preset"
  cmake --workflow --preset "$preset"
done

step "build matrix: GCC and Clang, -O0/-O2/-O3, with and without -march=native"
tools/matrix/run_matrix.sh

step "threads under ThreadSanitizer"
tests/threads/run_tsan.sh

step "fuzzing, bounded"
fuzz/run_fuzz.sh "${FUZZ_SECONDS:-30}"

step "installed package: C and C++ consumers"
examples/run-consumers.sh build/release

step "Debian packages"
cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build build/pkg
(cd build/pkg && cpack >/dev/null)
cmake/check-deb.sh build/pkg

step "all checks passed"
