#!/usr/bin/env bash
# Builds and runs every test, each configuration built once and its build
# reused by the later steps (tools/check.sh's step timings show where the time
# goes):
#   release, clang        GCC and Clang optimised: every test
#   debug                 AddressSanitizer and UndefinedBehaviorSanitizer:
#                         every test but the long tables
#   native, clang-native  -O3 -march=native, GCC and Clang: the library's
#                         checks (the guards, the floating-point environment,
#                         the array library at every level, the threads, the
#                         quick differential campaign; their bits in the
#                         build matrix)
#   packager-flags, inject-config-flags, inject-link-flags, inject-environment
#                         fast-math flags through CMAKE_CXX_FLAGS, the
#                         per-configuration flags, the linker flags and the
#                         environment: the guards, the floating-point
#                         environment, the array library at every level and
#                         the threads (their bits in the flag channels)
#   aarch64, aarch64-clang  cross builds under qemu-aarch64: every test but
#                         the long tables (GCC), the library's tests (Clang),
#                         and the digest against x86-64's
# then the campaign's mutation self-test, the build matrix, fast-math flags
# through every channel, ThreadSanitizer, a bounded fuzzing run, the installed
# consumers and the Debian packages.  Exits non-zero on the first failure.
# Usage: tools/check.sh   (FUZZ_SECONDS=N for the fuzzing run, default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
# The packages every step needs, those missing only.
tools/install-deps.sh
# Tests in parallel on every core, two more than the cores (as ninja's jobs)
# so that no core waits while a test starts or writes.  The release and clang
# presets build and run every test; debug and aarch64 leave out the long ones
# (VESK_LONG_TESTS=OFF: the scalar tables through the array library and the
# lane kernels; the array library's campaign-input, length and placement
# tests still run).
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(($(nproc) + 2))}
# The build matrix, the flag channels and ThreadSanitizer build with as many jobs.
export JOBS=${JOBS:-$(($(nproc) + 2))}

step() { printf '\n=== %s === (%ds)\n' "$*" "$SECONDS"; }

for preset in release clang native clang-native packager-flags debug \
              inject-config-flags inject-link-flags inject-environment; do
  step "build and test: $preset"
  cmake --workflow --preset "$preset"
done

step "mutation self-test: the quick campaign finds every faulty variant of tools/campaign/mutants.txt"
tools/campaign/run_mutants.sh build/release

step "aarch64 under qemu-aarch64: GCC and Clang cross builds, their tests, the digest against x86-64"
tools/aarch64/leg.sh

step "build matrix: GCC and Clang, -O0/-O2/-O3, with and without -march=native (the -O3 builds the presets')"
tools/matrix/run_matrix.sh

step "fast-math flags through every channel, GCC and Clang: guard, environment, digest (the presets' builds reused)"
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
