#!/usr/bin/env bash
# Builds and runs every test: GCC and Clang, -O3 -march=native, and the
# sanitizers, then the verification checks.  Exits non-zero on the first
# failure.  Usage: tools/check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

step() { printf '\n=== %s ===\n' "$*"; }

for preset in release clang native clang-native packager-flags debug; do
  step "build and test: $preset"
  cmake --workflow --preset "$preset"
done

step "all checks passed"
