#!/usr/bin/env bash
# The thread test under ThreadSanitizer: builds libvesk.so and the test with
# the preset tsan (g++ -fsanitize=thread in build/tsan: gcc links the shared
# TSan runtime, which a shared library needs) and runs it.  Any data race
# fails it.
# Usage: tests/threads/run_tsan.sh   (from anywhere; about a minute on 2 cores)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/tsan
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "${JOBS:-2}"
test=$build/tests/threads/vesk_threads_test
# First the sanitizer must catch a deliberate race, or its silence means nothing.
if TSAN_OPTIONS="exitcode=66" "$test" --race >/dev/null 2>&1; then
  echo "ThreadSanitizer did not report the deliberate race: the check is not working"; exit 1
fi
echo "ThreadSanitizer reports the deliberate race, as it must"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "$test" "$build/src/libvesk.so"
echo "ThreadSanitizer: no data race reported"
