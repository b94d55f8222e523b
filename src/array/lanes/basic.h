// The lane kernels of abs, floor and sqrt: each a few operations per lane,
// with the scalar function's bits in every lane; only sqrt has rare lanes
// (the negative elements, for which the scalar function calls the platform's
// sqrt).
#pragma once

#include <cstdint>
#include <cstring>

#include "array/lanes/lane.h"
#include "common/hardware_sqrt.h"

namespace vesk::lanes {

// x with its sign bit cleared, NaNs included.
template <class D>
inline unsigned abs(D x, D* out) {
  *out = from_bits<D>(bits(x) & 0x7FFFFFFFFFFFFFFFu);
  return 0;
}

// The largest integer not above x.  For 0 < |x| < 2^52: a = |x| rounded to an
// integer by adding and subtracting 2^52 (both exact), less one where that
// rose above a, is trunc |x|; with the sign of x it is trunc x (-0.0 for
// -1 < x < 0), and less one where it lies above x it is floor x.  Each step is
// the scalar routine's value: trunc x is the integer its conversion gives,
// and the correction subtracts 1 or +0, so -1 < x < 0 gives -0.0 - 1 = -1 and
// 0 < x < 1 gives +0.0.  Zeros, |x| >= 2^52, infinities and NaNs: x itself.
//
// With SSE4.1 (every AVX2 processor) the rounding instruction gives the same
// values (floor is a single value for each x, and the instruction keeps the
// sign of a zero), and a NaN, which the instruction would make quiet, is
// kept as x.
template <class D>
inline unsigned floor(D x, D* out) {
#if defined(__AVX__)
  if constexpr (lane_count<D> == 4) {
    __m256d v;
    std::memcpy(&v, &x, sizeof v);
    const __m256d f = _mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    v = _mm256_blendv_pd(f, v, _mm256_cmp_pd(v, v, _CMP_UNORD_Q));  // a NaN: x itself
    std::memcpy(out, &v, sizeof v);
    return 0;
  }
#endif
#if defined(__SSE4_1__)
  if constexpr (lane_count<D> == 2) {
    __m128d v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    D f;
    std::memcpy(&f, &v, sizeof f);
    *out = select(x == x, f, x);
    return 0;
  }
#endif
  const D two52 = splat_bits<D>(0x4330000000000000u);  // 2^52
  const D one = splat<D>(1.0);
  const D zero = splat<D>(0.0);
  const D a = from_bits<D>(bits(x) & 0x7FFFFFFFFFFFFFFFu);
  D t = (a + two52) - two52;
  t = t - select(t > a, one, zero);
  t = from_bits<D>(bits(t) | (bits(x) & 0x8000000000000000u));
  const D f = t - select(x < t, one, zero);
  *out = select(both<D>(a < two52, x != zero), f, x);
  return 0;
}

// The correctly rounded square root, by the instruction in every lane; +0.0
// for either zero.  Lanes below zero are rare: their scalar function gives
// the default NaN and calls the platform's sqrt.
template <class D>
inline unsigned sqrt(D x, D* out) {
  D r;
#if defined(__AVX__)
  if constexpr (lane_count<D> == 4) {
    __m256d v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm256_sqrt_pd(v);
    std::memcpy(&r, &v, sizeof r);
  } else
#endif
#if defined(__SSE2__)
  if constexpr (lane_count<D> == 2) {
    __m128d v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm_sqrt_pd(v);
    std::memcpy(&r, &v, sizeof r);
  } else
#endif
  {
    for (int i = 0; i < lane_count<D>; ++i) r[i] = vesk::hardware_sqrt(x[i]);
  }
  const D zero = splat<D>(0.0);
  *out = select(x == zero, zero, r);
  return lane_signs(x < zero);
}

}  // namespace vesk::lanes
