// Test vocabulary: bit patterns, and failures that print them in hex.
#pragma once

#include <gtest/gtest.h>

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

// Passes when the two patterns are identical; prints both otherwise.
inline ::testing::AssertionResult same_bits(uint64_t expected, uint64_t actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << show(expected) << "\n  actual   " << show(actual);
}

}  // namespace vesk_test

// EXPECT_BITS(expected_pattern, computed_double) << context;
#define EXPECT_BITS(expected, actual) \
  EXPECT_TRUE(::vesk_test::same_bits((expected), ::vesk_test::bits(actual)))
