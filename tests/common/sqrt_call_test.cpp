// The negative path of sqrt calls the platform's sqrt, and no other path does.
//
// This executable links the shared library and defines sqrt itself, so the
// library's call into libm lands here and is counted.
#include <cstdint>
#include <vector>

#include "expect_bits.h"
#include "vesk.h"

namespace {
bool g_armed = false;
std::vector<uint64_t> g_calls;
}  // namespace

extern "C" double sqrt(double x) {
  if (g_armed) g_calls.push_back(vesk_test::bits(x));
  return __builtin_nan("");
}

namespace {

std::vector<uint64_t> calls_made_by(uint64_t x, uint64_t* result) {
  g_calls.clear();
  g_armed = true;
  *result = vesk_test::bits(vesk_scalar_Sqrt(vesk_test::val(x)));
  g_armed = false;
  return g_calls;
}

TEST(SqrtPlatformCall, MadeOnceWithTheArgumentForNegatives) {
  for (uint64_t x : {0xBFF0000000000000ull, 0xFFF0000000000000ull, 0x8000000000000001ull}) {
    uint64_t r;
    const auto calls = calls_made_by(x, &r);
    EXPECT_TRUE(vesk_test::same_bits(0xFFF8000000000000, r));
    ASSERT_EQ(1u, calls.size()) << vesk_test::show(x);
    EXPECT_TRUE(vesk_test::same_bits(x, calls[0]));
  }
}

TEST(SqrtPlatformCall, NeverMadeOnOtherPaths) {
  for (uint64_t x : {0x8000000000000000ull, 0x0000000000000000ull, 0x4000000000000000ull,
                     0x7FF0000000000000ull, 0x7FF0000000000001ull, 0xFFF0000000000001ull,
                     0xFFF8000000000000ull, 0x0000000000000001ull}) {
    uint64_t r;
    EXPECT_TRUE(calls_made_by(x, &r).empty()) << vesk_test::show(x);
  }
}

}  // namespace
