// The arctangent's core, written once over V (common/value.h), a double or a
// lane vector: vesk_scalar_Atan (atan.cpp) and the atan lanes
// (array/lanes/atan.h) run it.
//
// |x| >= 0.4375 is mapped onto a small t around one of the points 0.5, 1, 1.5
// and infinity (band 0 to 3), t = numerator / denominator, whose arctangent
// is held in two parts (kAtanHi, kAtanLo); atan t comes from one odd
// polynomial of degree 23 evaluated as two independent halves (even and odd
// powers of w = t^4).
#pragma once

#include "common/value.h"
#include "trig/constants.h"

namespace vesk::atan_core {

using namespace atan_constants;

// The numerator and the denominator of t in band kBand, from ax = |x|.
template <int kBand, class V>
inline V band_numerator(V ax) {
  if constexpr (kBand == 0) return (ax + ax) - constant<V>(one);
  if constexpr (kBand == 1) return ax - constant<V>(one);
  if constexpr (kBand == 2) return ax - constant<V>(three_halves);
  if constexpr (kBand == 3) return constant<V>(minus_one);
}
template <int kBand, class V>
inline V band_denominator(V ax) {
  if constexpr (kBand == 0) return ax + constant<V>(two);
  if constexpr (kBand == 1) return ax + constant<V>(one);
  if constexpr (kBand == 2) return (ax * constant<V>(three_halves)) + constant<V>(one);
  if constexpr (kBand == 3) return ax;
}

// p, with atan t = t - t p.
template <class V>
inline V polynomial(V t) {
  const V z = t * t;
  const V w = z * z;
  const V s1 = z * (constant<V>(A0) +
                    w * (constant<V>(A2) + w * (constant<V>(A4) + w * (constant<V>(A6) + w * (constant<V>(A8) + w * constant<V>(A10))))));  // even half
  const V s2 = w * (constant<V>(A1) + w * (constant<V>(A3) + w * (constant<V>(A5) + w * (constant<V>(A7) + w * constant<V>(A9)))));  // odd half
  return s1 + s2;
}

// atan x below 0.4375, where t = x.
template <class V>
inline V near_zero(V x, V p) {
  return x - x * p;
}

// atan |x| from the band's head and tail.
template <class V>
inline V mapped(V t, V p, V hi, V lo) {
  return hi - (((t * p) - lo) - t);
}

}  // namespace vesk::atan_core
