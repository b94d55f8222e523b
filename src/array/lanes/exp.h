// e^x on lanes: vesk_scalar_Exp's reduction and its core (explog/explog.h),
// in its order, in every lane.
//
// The scalar routine's four ranges of |x| become one path.  Between ln2/2 and
// 1.5 ln2 or so (high words above exp_bounds::kHalfLn2, below kGeneralFrom)
// the general reduction's k is +-1 already: inv_ln2 |x| + 0.5 runs from
// 1.0000000014 to 1.9999997 there, and both operations are monotonic; so
// exp_reduce gives that range's hi = x - copy_sign(ln2_hi, x) and
// lo = copy_sign(ln2_lo, x).  Up to ln2/2, t = 0 gives hi = x and lo = 0, and
// exp_reduced's 1 - ((lo - r c / (2 - c)) - hi) is the unreduced
// 1 - ((r c / (c - 2)) - r): c - 2 is -(2 - c) exactly, so the quotients are
// negatives of each other, and 0 - q - r equals -q - r for every q.  Below
// 2^-28 the result 1 + x is selected.  The lanes with |x| >= 709.78 or not
// finite, or with k below kUnscaledFrom, send their vector, out of line, to
// exp_other: there overflow (x above o_threshold, +inf), underflow (below
// u_threshold, +0) and the results at or below the normal range (k + 1000
// into the exponent field, then one multiplication by 2^-1000) are the
// scalar code's, in lanes.  Rare lanes: the NaNs and infinities.
#pragma once

#include <type_traits>

#include "array/lanes/lane.h"
#include "explog/explog.h"

namespace vesk::lanes {

// The helpers of the exp, log and power kernels.
namespace explog_detail {

// The magnitude of m with the sign bit of s, on the bits.
template <class D> inline D copy_sign(D m, D s) {
  constexpr uint64_t sign_bit = 0x8000000000000000u;
  return from_bits<D>((bits(m) & ~sign_bit) | (bits(s) & sign_bit));
}

// Every lane holding c, as an integer vector whose value the optimiser does
// not see: GCC otherwise rebuilds each 64-bit constant from a general register
// (three instructions) wherever it runs short of vector registers, where a
// reload from the stack is one.
template <class V> inline V opaque_splat(uint64_t c) {
  using Element = std::remove_cvref_t<decltype(V{}[0])>;
  V v = V{} + static_cast<Element>(c);
#if defined(__SSE2__)
  __asm__("" : "+x"(v));
#endif
  return v;
}

// v > (c << 32 | 0xFFFFFFFF) (Greater) or v < (c << 32), lane by lane,
// decided on the high halves (signed) alone.  Without SSE4.2 a comparison of
// 64-bit lanes takes many instructions; one of 32-bit lanes and a shuffle serve.
template <bool Greater, class D> inline I_of<D> high_half_compare(I_of<D> v, int32_t c) {
#if defined(__SSE2__) && !defined(__SSE4_2__)
  if constexpr (lane_count<D> == 2) {
    __m128i m;
    std::memcpy(&m, &v, sizeof m);
    const __m128i k = _mm_set1_epi32(c);
    const __m128i halves = Greater ? _mm_cmpgt_epi32(m, k) : _mm_cmplt_epi32(m, k);
    const __m128i r = _mm_shuffle_epi32(halves, _MM_SHUFFLE(3, 3, 1, 1));
    I_of<D> out;
    std::memcpy(&out, &r, sizeof out);
    return out;
  }
#endif
  const uint64_t high = static_cast<uint64_t>(static_cast<uint32_t>(c)) << 32;
  if constexpr (Greater) return v > opaque_splat<I_of<D>>(high | 0xFFFFFFFFu);
  return v < opaque_splat<I_of<D>>(high);
}
template <class D> inline I_of<D> high_half_greater(I_of<D> v, int32_t c) { return high_half_compare<true, D>(v, c); }
template <class D> inline I_of<D> high_half_less(I_of<D> v, int32_t c) { return high_half_compare<false, D>(v, c); }

// Lanes of v equal to zero (all ones) or not (zero), as high_half_greater.
template <class D> inline I_of<D> is_zero(I_of<D> v) {
#if defined(__SSE2__) && !defined(__SSE4_1__)
  if constexpr (lane_count<D> == 2) {
    __m128i m;
    std::memcpy(&m, &v, sizeof m);
    const __m128i e = _mm_cmpeq_epi32(m, _mm_setzero_si128());
    const __m128i r = _mm_and_si128(e, _mm_shuffle_epi32(e, _MM_SHUFFLE(2, 3, 0, 1)));
    I_of<D> out;
    std::memcpy(&out, &r, sizeof out);
    return out;
  }
#endif
  return v == 0;
}

// Lanes where a < b does not hold (a NaN included): one comparison where the
// instruction set has the unordered predicate.
template <class D> inline I_of<D> not_less(D a, D b) {
#if defined(__AVX__)
  if constexpr (lane_count<D> == 4) {
    __m256d va, vb;
    std::memcpy(&va, &a, sizeof va);
    std::memcpy(&vb, &b, sizeof vb);
    const __m256d r = _mm256_cmp_pd(va, vb, _CMP_NLT_UQ);
    I_of<D> out;
    std::memcpy(&out, &r, sizeof out);
    return out;
  }
#endif
  return ~(a < b);
}

// +0 where the mask is set, v elsewhere.
template <class D> inline D zero_where(I_of<D> mask, D v) { return from_bits<D>(bits(v) & ~as_unsigned<D>(mask)); }

// The integer-valued t (|t| <= 2^51) times 2^52 modulo 2^64: t in the low bits
// of 1.5 * 2^52 + t, shifted up to the exponent field.
template <class D> inline U_of<D> integral_times_2_52(D t) {
  return bits(t + splat_bits<D>(0x4338000000000000u)) << 52;
}

}  // namespace explog_detail

namespace explog_detail {

// k from the general reduction; it is +-1 over the whole range
// ln2/2 < |x| <= 1.5 ln2 or so, as there, and +0 below.
template <class D> [[gnu::always_inline]] inline D exp_k(D x) {
  using namespace exp_bounds;
  const D h = copy_sign(splat<D>(0.5), x);
  return zero_where<D>(magnitude(x) < high_word_bound<D>(kHalfLn2 + 1), trunc_to_integral((splat<D>(inv_ln2) * x) + h));
}

// e^x for k = t on the common path's operations, y being e^r: 2^k y, or
// 1 + x below 2^-28.
template <class D> [[gnu::always_inline]] inline D exp_scaled(D x, D t, D y) {
  using namespace exp_bounds;
  const D scaled = from_bits<D>(bits(y) + integral_times_2_52(t));
  return blend<D>(mask_of<D>(magnitude(x) < high_word_bound<D>(kSmallFrom)), splat<D>(1.0) + x, scaled);
}
template <class D> [[gnu::always_inline]] inline D exp_reduced_lanes(D x, D t) {
  const ExpReduction<D> xr = exp_reduce(x, t);
  return exp_reduced(xr.hi, xr.lo);
}

// A vector with a lane the common path does not take: there overflow (x
// above o_threshold, +inf), underflow (below u_threshold, +0) and the results
// at or below the normal range are the scalar code's, in lanes.  For k below
// kUnscaledFrom the scalar code rounds y 2^(k + 1000) times 2^-1000 once: a
// result 2^k y from 2^-1022 up is exact, 2^k y itself; below, it is y 2^k
// rounded to a multiple of 2^-1074, that is u = y 2^(k + 1074) (below 2^52)
// rounded to an integer, which u + 2^52 gives in its low bits (no operation
// here has a subnormal operand or result).  The NaNs and infinities are left
// to the caller.
template <class D> [[gnu::noinline, gnu::cold]] D exp_other(D x) {
  using namespace exp_bounds;
  const U_of<D> over = mask_of<D>(x > splat<D>(o_threshold)), under = mask_of<D>(x < splat<D>(u_threshold));
  D r = from_bits<D>(bits(splat_bits<D>(0x7FF0000000000000u)) & over);  // +inf or +0
  if (lane_signs(over | under) != (1u << lane_count<D>) - 1) {
    const D t = exp_k(x);
    const D y = exp_reduced_lanes(x, t);
    const U_of<D> two52 = bits(splat<D>(4503599627370496.0));
    const D u = from_bits<D>(bits(y) + integral_times_2_52(t + splat<D>(1074.0)));
    const D subnormal = from_bits<D>(bits(u + from_bits<D>(two52)) - two52);
    const U_of<D> low = mask_of<D>((t < splat<D>(kUnscaledFrom)) & (u < from_bits<D>(two52)));
    r = blend<D>(over | under, r, blend<D>(low, subnormal, exp_scaled(x, t, y)));
  }
  return r;
}

}  // namespace explog_detail

template <class D> [[gnu::always_inline]] inline unsigned exp(D x, D* out) {
  using namespace explog_detail;
  using namespace exp_bounds;
  const D ax = magnitude(x);  // the thresholds on |x| as comparisons of values: NaNs compare false

  const D t = exp_k(x);
  *out = exp_scaled(x, t, exp_reduced_lanes(x, t));
  // |x| >= 709.78 or a NaN; k below kUnscaledFrom.
  const unsigned other = lane_signs(mask_of<D>(not_less(ax, high_word_bound<D>(kThresholdsFrom)) |
                                               (t < splat<D>(kUnscaledFrom))));
  if (other != 0) [[unlikely]] {
    *out = exp_other(x);
    return lane_signs(mask_of<D>(not_less(ax, splat_bits<D>(0x7FF0000000000000u))));  // infinities and NaNs
  }
  return 0;
}

}  // namespace vesk::lanes
