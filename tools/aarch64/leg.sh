#!/usr/bin/env bash
# The aarch64 leg of tools/check.sh: the arm64 libraries, the GCC and Clang
# cross builds with every test under qemu-aarch64 (among them ctest
# tool_selftest: vesk selftest against tools/vesk/digests, the file x86-64
# checks too), and the build matrix's digest compared across architectures
# with the x86-64 release build (built here first when it is missing).  Exits non-zero on the first failure.
# Usage: tools/aarch64/leg.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/aarch64/deps.sh
for preset in aarch64 aarch64-clang; do
  cmake --workflow --preset "$preset"
done
[[ -e build/release/src/libvesk.so ]] || { cmake --preset release >/dev/null && cmake --build build/release --target vesk; }
tools/aarch64/same_digest.sh build/release build/aarch64 build/aarch64-clang
