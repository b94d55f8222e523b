// The comparison loop of the differential tests: runs StrictMath on the
// inputs, prints how many were compared and how many differ, and fails with
// the first differing inputs in hex.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bits.h"
#include "oracle.h"

namespace vesk_test {

// fn(i) computes vesk's result for input i; describe(i) names the input.
template <class Compute, class Describe>
size_t count_strict_math_differences(const std::string& name, const std::vector<uint64_t>& xs,
                                     const std::vector<uint64_t>& ys, Compute fn, Describe describe) {
  const auto expected = strict_math(name, xs, ys);
  EXPECT_EQ(xs.size(), expected.size());
  if (xs.size() != expected.size()) return xs.size();
  size_t differ = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const uint64_t got = bits(fn(i));
    if (got != expected[i] && ++differ <= 10)
      ADD_FAILURE() << name << describe(i) << "\n  StrictMath " << show(expected[i]) << "\n  vesk       "
                    << show(got);
  }
  std::printf("%s: %zu inputs compared, %zu differ\n", name.c_str(), xs.size(), differ);
  return differ;
}

// For a one-argument function.
template <class F>
size_t count_strict_math_differences(const std::string& name, const std::vector<uint64_t>& xs, F f) {
  return count_strict_math_differences(
      name, xs, {}, [&](size_t i) { return f(val(xs[i])); },
      [&](size_t i) { return "(" + show(xs[i]) + ")"; });
}

}  // namespace vesk_test
