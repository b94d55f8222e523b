// sin, cos and sincos of every binary64 argument.
//
// Below kReducedFrom = 0.78539848327636719 (the first double whose high word
// exceeds that of pi/4) the kernels run on x itself, in place.  Every other
// finite argument is reduced once by pi/2: |x| to n and y0 + y1 (trig.h).
// n & 1 picks the kernel and n & 2 (for the cosine, (n + 1) & 2) the sign,
// and the sine takes the sign of x at the end:
//
//   n & 3   sine of |x|   cosine
//     0     KS(y)         KC(y)
//     1     KC(y)        -KS(y)
//     2    -KS(y)        -KC(y)
//     3    -KC(y)         KS(y)
//
// These are the bits of reducing x itself (to -n and the negated remainder
// for negative x), since the sine kernel is odd and the cosine kernel even in
// every rounded step.  An infinity or a NaN is not reduced: its sine is the
// default NaN and its cosine 0x7FF8000000000000, the kernels' results on the
// default NaN.
//
// Layout for speed: below kReducedFrom the kernels run inline in the export,
// which needs no stack frame; up to 1647100 the reduction runs inline in the
// export too, its remainder in registers, with a branch on n & 1 (n is known
// early there); from 1647100 on, and for infinities and NaNs, an out-of-line
// path reduces, then the sine and the cosine branch on n & 1 (n is known
// before the remainder's last sums, so a mispredicted branch costs less than
// the second kernel), and the two-result export evaluates both kernels and
// picks by masks.
#include <cstdint>

#include "common/words.h"
#include "trig/constants.h"
#include "trig/kernels.h"
#include "trig/reduce_large.h"
#include "trig/trig.h"
#include "vesk.h"

namespace {

using namespace vesk;

// The cosine of an infinity or a NaN: the default NaN with its sign bit clear.
constexpr double kCosineOfNonFinite = from_bits(0x7FF8000000000000);

// The sign flips of the table above, as bit 31 of a word: bit 1 of n moved
// there, and for the sine the sign of x (bit 31 of hx) on top.
inline uint32_t sine_flip(int32_t n, int32_t hx) { return (static_cast<uint32_t>(n) << 30) ^ static_cast<uint32_t>(hx); }
inline uint32_t cosine_flip(int32_t n) { return static_cast<uint32_t>(n + 1) << 30; }

// The paths below are reached only from 1647100 on (high word ix above
// 0x413921FB, which the export has tested): said to the compiler, so that
// scalar_ReduceHalfPi goes straight to its out-of-line range there.
inline void assume_from_1647100(int32_t ix) {
  if (ix <= reduce::kBelow1647100LastHigh) __builtin_unreachable();
}

struct SineCosine {
  double sine, cosine;  // returned in two registers
};

// a when `first`, else b: a select on the bit patterns.
inline double pick(bool first, double a, double b) {
  const uint64_t m = uint64_t{0} - static_cast<uint64_t>(first);
  return from_bits((to_bits(a) & m) | (to_bits(b) & ~m));
}

// |x| >= 1647100, infinities and NaNs, for the two-result export: the
// reduction's out-of-line part, then both kernels (pure, so evaluating the
// one not needed for a result changes nothing) and the quadrant's choice by
// masks.
[[gnu::noinline, gnu::flatten]] SineCosine sine_cosine_from_1647100(double x) {
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix > 0x7FEFFFFF) return {kDefaultNaN, kCosineOfNonFinite};  // infinity or NaN
  assume_from_1647100(ix);
  const HalfPiReduction r = scalar_ReduceHalfPi<HugeInline>(clear_sign(x), ix);
  const double s = scalar_KernelSin(r.y0, r.y1, 1);
  const double c = scalar_KernelCos(r.y0, r.y1);
  const bool odd = (r.n & 1) != 0;
  return {flip_sign_if_bit31(pick(odd, c, s), sine_flip(r.n, hx)),
          flip_sign_if_bit31(pick(odd, s, c), cosine_flip(r.n))};
}

// One result from 1647100 on, by a branch on n & 1 (kCosine: the cosine).
template <bool kCosine>
[[gnu::noinline, gnu::flatten]] double one_result_from_1647100(double x) {
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix > 0x7FEFFFFF) return kCosine ? kCosineOfNonFinite : kDefaultNaN;  // infinity or NaN
  assume_from_1647100(ix);
  const HalfPiReduction r = scalar_ReduceHalfPi<HugeInline>(clear_sign(x), ix);
  const bool odd = ((r.n & 1) != 0) != kCosine;
  const double v = odd ? scalar_KernelCos(r.y0, r.y1) : scalar_KernelSin(r.y0, r.y1, 1);
  return flip_sign_if_bit31(v, kCosine ? cosine_flip(r.n) : sine_flip(r.n, hx));
}

// sine_cosine_from_1647100 for the two-result export: it stores the results
// itself, so that the export reaches it by a jump and keeps no registers of
// its own.
[[gnu::noinline]] void store_sine_cosine_from_1647100(double x, double* sine, double* cosine) {
  const SineCosine r = sine_cosine_from_1647100(x);
  *sine = r.sine;
  *cosine = r.cosine;
}

}  // namespace

// From kReducedFrom on: 1647100 and above out of line, otherwise one
// reduction of |x| in place, its remainder in registers, then the quadrant's
// kernel, and for the sine the sign of x.
//
// Each export starts a 64-byte line: the path below kReducedFrom is short
// enough that its fetch is measurable.
extern "C" [[gnu::aligned(64)]] double vesk_scalar_Sin(double x) {
  const double ax = clear_sign(x);
  if (ax < kReducedFrom) return scalar_KernelSin(x, 0.0, 0);  // false for a NaN
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix > reduce::kBelow1647100LastHigh) [[unlikely]] return one_result_from_1647100<false>(x);
  const HalfPiReduction r = scalar_ReduceHalfPi(ax, ix);
  const double v = (r.n & 1) ? scalar_KernelCos(r.y0, r.y1) : scalar_KernelSin(r.y0, r.y1, 1);
  return flip_sign_if_bit31(v, sine_flip(r.n, hx));
}

extern "C" [[gnu::aligned(64)]] double vesk_scalar_Cos(double x) {
  const double ax = clear_sign(x);
  if (ax < kReducedFrom) return scalar_KernelCos(x);
  const int32_t ix = high_word(x) & 0x7FFFFFFF;
  if (ix > reduce::kBelow1647100LastHigh) [[unlikely]] return one_result_from_1647100<true>(x);
  const HalfPiReduction r = scalar_ReduceHalfPi(ax, ix);
  const double v = (r.n & 1) ? scalar_KernelSin(r.y0, r.y1, 1) : scalar_KernelCos(r.y0, r.y1);
  return flip_sign_if_bit31(v, cosine_flip(r.n));
}

extern "C" [[gnu::aligned(64)]] void vesk_scalar_SinCos(double x, double* sine, double* cosine) {
  const double ax = clear_sign(x);
  if (ax < kReducedFrom) {
    const double s = scalar_KernelSin(x, 0.0, 0);
    const double c = scalar_KernelCos(x);
    *sine = s;
    *cosine = c;
    return;
  }
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix > reduce::kBelow1647100LastHigh) [[unlikely]] return store_sine_cosine_from_1647100(x, sine, cosine);
  const HalfPiReduction r = scalar_ReduceHalfPi(ax, ix);
  const double s = scalar_KernelSin(r.y0, r.y1, 1);
  const double c = scalar_KernelCos(r.y0, r.y1);
  const bool odd = (r.n & 1) != 0;
  // sine first, then cosine: with one object for both, it ends as the cosine
  *sine = flip_sign_if_bit31(odd ? c : s, sine_flip(r.n, hx));
  *cosine = flip_sign_if_bit31(odd ? s : c, cosine_flip(r.n));
}
