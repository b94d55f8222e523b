#!/usr/bin/env bash
# The aarch64 leg of tools/check.sh: the arm64 libraries, the GCC cross build
# with every test under qemu-aarch64 (among them ctest tool_selftest: vesk
# selftest against tools/vesk/digests, the file x86-64 checks too), the Clang
# cross build with the library's tests (the tools' own run in the GCC one),
# and the build matrix's digest compared across architectures with the x86-64
# release build (its vesk_digest built here first when it is missing).  Exits non-zero on the first failure.
# Usage: tools/aarch64/leg.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/aarch64/deps.sh
for preset in aarch64 aarch64-clang; do
  cmake --workflow --preset "$preset"
done
[[ -f build/release/CMakeCache.txt ]] || cmake --preset release >/dev/null
cmake --build build/release --target vesk vesk_digest
tools/aarch64/same_digest.sh build/release build/aarch64 build/aarch64-clang
