// Power's exponent 0.5 is the square root by the instruction: no call into
// the platform's sqrt, whatever the base.
//
// This executable links the shared library and defines sqrt itself, so a call
// from the library into libm would land here and be counted.
#include <cstdint>

#include "expect_bits.h"
#include "vesk.h"

namespace {
int g_calls = 0;
}  // namespace

extern "C" double sqrt(double) {
  ++g_calls;
  return __builtin_nan("");
}

namespace {

TEST(PowerHalf, MakesNoPlatformCall) {
  const struct {
    uint64_t x, expected;
  } rows[] = {
      {0x4000000000000000, 0x3FF6A09E667F3BCD},  // 2
      {0x0000000000000001, 0x1E60000000000000},  // smallest subnormal
      {0x0000000000000000, 0x0000000000000000},  // +0
      {0x7FF0000000000000, 0x7FF0000000000000},  // +inf
      {0x8000000000000000, 0x0000000000000000},  // -0: a special base
      {0xC000000000000000, 0xFFF8000000000000},  // -2: the default NaN
  };
  for (const auto& r : rows) {
    g_calls = 0;
    EXPECT_BITS(r.expected, vesk_scalar_Power(vesk_test::val(r.x), 0.5)) << vesk_test::show(r.x);
    EXPECT_EQ(0, g_calls) << vesk_test::show(r.x);
  }
}

}  // namespace
