// Floor: the largest integer not above x.
//
// Zeros come back unchanged, and so does x from 2^52 on, infinities and NaNs
// included, bit for bit.  Below 2^52, x is truncated to an integer and
// converted back (both exact: 32-bit up to 2^31 - 1, 64-bit above), and a
// negative non-integer is corrected by one, so that 0 < x < 1 gives +0.0 and
// -1 < x < 0 gives -1.0.  Between 2^31 - 1 and 2^52 the 64-bit conversion
// gives the bits that clearing the fraction bits of the low word (with a carry
// for a negative non-integer) would give, without a shift or a mask.  The
// correction subtracts a selected operand rather than branching, so the sign
// of x costs no misprediction.
//
// Inline, so that its one caller, the export, evaluates it in place.  The
// huge-argument reduction and the modulus reach the same results by exact
// means of their own, without calling it: the reduction carries out its step
// z - 8 floor(z / 8) in 64-bit integers (reduce_chunks.cpp), and the modulus
// tells whether scalar_Floor(y) = y from the bits of y (scalar_IsInteger,
// mod.h).
#pragma once

#include <cstdint>

#include "common/words.h"

namespace vesk {

namespace floor_detail {
constexpr double int_limit = from_bits(0x41DFFFFFFFC00000);  // 2147483647.0
constexpr double two52 = from_bits(0x4330000000000000);      // 4503599627370496.0
constexpr double one = 1.0;

// floor x for 0 < |x| <= 2^31 - 1: a 32-bit truncation (exact both ways),
// less one where it rose above x.  On x86-64 the whole sequence stays in the
// vector register.
inline double floor32(double x) {
#if VESK_WORDS_SSE2
  const __m128d v = _mm_set_sd(x);
  const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
  const __m128d above = _mm_and_pd(_mm_cmplt_sd(v, t), _mm_set_sd(one));  // 1.0 or +0.0
  return _mm_cvtsd_f64(_mm_sub_sd(t, above));  // t - 0.0 is t
#else
  const double t = truncate_to_int32(x).d;
  return t - select_if_less(x, t, one);  // t - 0.0 is t
#endif
}
}  // namespace floor_detail

// The largest integer not above x.  Integers, infinities and zeros come back
// unchanged, and so do NaNs, bit for bit (a signalling NaN stays signalling).
inline double scalar_Floor(double x) {
  using namespace floor_detail;
  const double a = clear_sign(x);
  if (a <= int_limit) {                        // false for a NaN
    if (x == 0.0) return x;                    // keeps -0.0
    return floor32(x);
  }
  if (!(a < two52)) return x;                  // 2^52 <= |x|, infinities and NaNs, unchanged
  // 2^31 - 1 < |x| < 2^52: exact both ways, and t is never zero
  const double t = static_cast<double>(static_cast<int64_t>(x));
  return t - select_if_less(x, t, one);
}

}  // namespace vesk
