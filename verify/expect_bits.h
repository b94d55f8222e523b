// Test assertions on bit patterns: failures print both patterns in hex.
#pragma once

#include <gtest/gtest.h>

#include "bits.h"

namespace vesk_test {

// Passes when the two patterns are identical; prints both otherwise.
inline ::testing::AssertionResult same_bits(uint64_t expected, uint64_t actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << show(expected) << "\n  actual   " << show(actual);
}

}  // namespace vesk_test

// EXPECT_BITS(expected_pattern, computed_double) << context;
#define EXPECT_BITS(expected, actual) \
  EXPECT_TRUE(::vesk_test::same_bits((expected), ::vesk_test::bits(actual)))
