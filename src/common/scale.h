// x * 2^n by arithmetic on the exponent field.
//
// The exponent of x is compared with n before anything is added, so every n
// from -2^31 to 2^31 - 1 is safe.  A normal result is exact; a subnormal one is
// built 2^54 too large and multiplied once by 2^-54, the routine's only rounding.
//
// Inline, so that its one caller, the power core, evaluates it in place for a
// subnormal or zero result.  The huge-argument reduction needs only powers of
// two within the normal range and builds them from the exponent field, as
// this routine would give them (reduce_large.h).
#pragma once

#include <cstdint>

#include "common/words.h"

namespace vesk {

// x * 2^n, correctly rounded, for every n; works on the exponent field so that
// no intermediate overflows.  Overflow gives the infinity and underflow the zero
// with the sign of x; NaNs, infinities and zeros come back unchanged.
inline double scalar_ScaleByPow2(double x, int32_t n) {
  constexpr double two54 = from_bits(0x4350000000000000);   // 2^54
  constexpr double twom54 = from_bits(0x3C90000000000000);  // 2^-54
  int32_t hx = high_word(x);
  int32_t k = (hx >> 20) & 0x7FF;
  if (k == 0) {
    if (((static_cast<uint32_t>(hx) & 0x7FFFFFFFu) | low_word(x)) == 0) return x;  // +-0
    x = x * two54;  // subnormal: exact
    if (n < -50000) return x * 0.0;
    hx = high_word(x);
    k = ((hx >> 20) & 0x7FF) - 54;  // -53 .. -1
  } else if (k == 0x7FF) {
    return x;  // infinity or NaN, every bit kept
  }
  const uint32_t sign_and_fraction = static_cast<uint32_t>(hx) & 0x800FFFFFu;
  if (n > 2046 - k) return from_words((static_cast<uint32_t>(hx) & 0x80000000u) | 0x7FF00000u, 0);
  if (n <= -54 - k) return x * 0.0;  // below half the smallest subnormal
  k += n;                            // -53 <= k <= 2046
  if (k > 0) return with_high_word(x, sign_and_fraction | (static_cast<uint32_t>(k) << 20));
  return with_high_word(x, sign_and_fraction | (static_cast<uint32_t>(k + 54) << 20)) * twom54;
}

}  // namespace vesk
