// Bit patterns of binary64 values and their printed form, for the tests and
// the verification tools alike (no test framework needed; the assertions on
// patterns are in expect_bits.h).
#pragma once

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vesk_test {

inline uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
inline double val(uint64_t b) { return std::bit_cast<double>(b); }

// "0x3FF0000000000000 (1)" with the shortest round-trip decimal.
inline std::string show(uint64_t b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "0x%016" PRIX64 " (%.17g)", b, val(b));
  return buf;
}

// A row of a table test: a named case, its input patterns and the expected
// result pattern.
struct UnaryCase {
  const char* what;
  uint64_t x, expected;
};
struct BinaryCase {
  const char* what;
  uint64_t x, y, expected;
};

}  // namespace vesk_test
