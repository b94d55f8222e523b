#!/usr/bin/env bash
# Builds and runs every test: GCC and Clang, -O3 -march=native, a packager's
# fast-math flags, the sanitizers, and fast-math flags injected through the
# per-configuration flags, the linker flags and the environment (each with the
# bit-exact tests, the quick differential campaign, the ABI guard, the
# floating-point environment test, the tool tests, and the array library at
# every level with its ABI guard and Python module), the same tests of
# aarch64 cross builds (GCC and Clang) under qemu-aarch64, then the campaign's
# mutation self-test, the build matrix, fast-math flags through every
# channel, ThreadSanitizer, a bounded fuzzing run, the installed consumers and
# the Debian packages.  Exits non-zero on the first failure.
# Usage: tools/check.sh   (FUZZ_SECONDS=N for the fuzzing run, default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
# The packages every step needs, those missing only.
tools/install-deps.sh
# Tests in parallel on every core.  The release and clang presets build and
# run every test; the others leave out the long ones (VESK_LONG_TESTS=OFF: the
# scalar tables through the array library and the lane kernels; the array
# library's campaign-input, length and placement tests still run).
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

step() { printf '\n=== %s === (%ds)\n' "$*" "$SECONDS"; }

for preset in release clang native clang-native packager-flags debug \
              inject-config-flags inject-link-flags inject-environment; do
  step "build and test: $preset"
  cmake --workflow --preset "$preset"
done

step "mutation self-test: the quick campaign finds every faulty variant of tools/campaign/mutants.txt"
tools/campaign/run_mutants.sh build/release

step "aarch64 under qemu-aarch64: GCC and Clang cross builds, every test"
tools/aarch64/leg.sh

step "build matrix: GCC and Clang, -O0/-O2/-O3, with and without -march=native"
tools/matrix/run_matrix.sh

step "fast-math flags through every channel, GCC and Clang: guard, environment, digest"
tools/matrix/run_flag_channels.sh

step "threads under ThreadSanitizer"
tests/threads/run_tsan.sh

step "fuzzing, bounded"
fuzz/run_fuzz.sh "${FUZZ_SECONDS:-30}"

step "installed package: C and C++ consumers"
examples/run-consumers.sh build/release

step "Debian packages"
cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build build/pkg
cmake/check-deb.sh build/pkg

step "all checks passed"
