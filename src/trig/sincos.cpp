// sin, cos and sincos of every binary64 argument.
//
// Below B = 0.78539848327636719 (the first double whose high word exceeds
// that of pi/4) the kernels run on x itself, in place.  Every other argument,
// infinities and NaNs included, is reduced once by pi/2 to n and y0 + y1; n & 1
// picks the kernel and n & 2 (for the cosine, (n + 1) & 2) the sign:
//
//   n & 3   sine        cosine
//     0     KS(y)       KC(y)
//     1     KC(y)      -KS(y)
//     2    -KS(y)      -KC(y)
//     3    -KC(y)       KS(y)
//
// An infinity or a NaN reduces to n = 0 and y0 = y1 = the default NaN, so the
// sine is the default NaN and the cosine 0x7FF8000000000000.
//
// Layout for speed (the bits are those of the table above in every case):
// below B the kernels run inline in the export, which needs no stack frame;
// up to 1647100 the reduction runs inline in the export too, its remainder in
// registers, with a branch on n & 1 (n is known early there); from 1647100 on,
// and for infinities and NaNs, an out-of-line path reduces, then the sine and
// the cosine branch on n & 1 (n is known before the remainder's last sums, so
// a mispredicted branch costs less than the second kernel), and the
// two-result export evaluates both kernels and picks by masks.
#include <cstdint>

#include "common/words.h"
#include "trig/kernels.h"
#include "trig/trig.h"
#include "vesk.h"

namespace {

using namespace vesk;

constexpr double B = from_bits(0x3FE921FC00000000);  // 0.78539848327636719

// v with its sign flipped when bit 31 of flip is set: a sign flip, no
// arithmetic.  The mask is made from integers known early (the quadrant, the
// sign word of x) and applied in the floating registers, so v does not travel
// through an integer register.
inline double flip_sign_by(double v, uint32_t flip) {
  const uint64_t m = static_cast<uint64_t>(flip & 0x80000000u) << 32;
  return flip_by(v, sign_mask_from_bits(m));
}

// v negated when bit 1 of q is set.
inline double negate_if_bit1(double v, int32_t q) { return flip_sign_by(v, static_cast<uint32_t>(q) << 30); }

struct SineCosine {
  double sine, cosine;  // returned in two registers
};

// a when `first`, else b: a select on the bit patterns.
inline double pick(bool first, double a, double b) {
  const uint64_t m = uint64_t{0} - static_cast<uint64_t>(first);
  return from_bits((to_bits(a) & m) | (to_bits(b) & ~m));
}

// The reduction of |x| >= 1647100, an infinity or a NaN: n, and the remainder
// in y.
inline int32_t reduce_rare(double x, Remainder& y) {
  int32_t n;
  if ((high_word(x) & 0x7FFFFFFF) > 0x7FEFFFFF) {  // infinity or NaN
    double r[2];
    n = scalar_ReduceHalfPiRare(x, r);
    y = {r[0], r[1]};
  } else {
    y = scalar_ReduceHalfPiHuge(x, &n);
  }
  return n;
}

// |x| >= 1647100, infinities and NaNs, for the two-result export: the
// reduction's out-of-line part, then both kernels (pure, so evaluating the
// one not needed for a result changes nothing) and the quadrant's choice by
// masks.
[[gnu::noinline]] SineCosine sine_cosine_rare(double x) {
  Remainder y;
  const int32_t n = reduce_rare(x, y);
  const double s = scalar_KernelSin(y.y0, y.y1, 1);
  const double c = scalar_KernelCos(y.y0, y.y1);
  const bool odd = (n & 1) != 0;
  return {negate_if_bit1(pick(odd, c, s), n), negate_if_bit1(pick(odd, s, c), n + 1)};
}

// One result of the rare path, by a branch on n & 1 (kCosine: the cosine).
template <bool kCosine>
[[gnu::noinline]] double one_rare(double x) {
  Remainder y;
  const int32_t n = reduce_rare(x, y);
  const bool odd = ((n & 1) != 0) != kCosine;
  const double v = odd ? scalar_KernelCos(y.y0, y.y1) : scalar_KernelSin(y.y0, y.y1, 1);
  return negate_if_bit1(v, kCosine ? n + 1 : n);
}

// sine_cosine_rare for the two-result export: it stores the results itself,
// so that the export reaches it by a jump and keeps no registers of its own.
[[gnu::noinline]] void sincos_rare(double x, double* sine, double* cosine) {
  const SineCosine r = sine_cosine_rare(x);
  *sine = r.sine;
  *cosine = r.cosine;
}

}  // namespace

// From B on: the rare path out of line, otherwise one reduction of |x| in
// place, its remainder in registers, then the quadrant's kernel, and for the
// sine the sign of x.  By the symmetries of the reduction and the kernels
// (sine odd, cosine even, in every rounded step) these are the bits of the
// reduction of x itself and the table above.
//
// Each export starts a 64-byte line: the path below B is short enough that
// its fetch is measurable (the cosine's path below B ran at 4.28 ns from an
// unaligned start and 3.85 ns from an aligned one).
extern "C" [[gnu::aligned(64)]] double vesk_scalar_Sin(double x) {
  const double ax = clear_sign(x);
  if (ax < B) return scalar_KernelSin(x, 0.0, 0);  // false for a NaN
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix > 0x413921FB) [[unlikely]] return one_rare<false>(x);
  Remainder y;
  const int32_t n = scalar_ReduceHalfPiMagnitude(ax, ix, y);
  const double v = (n & 1) ? scalar_KernelCos(y.y0, y.y1) : scalar_KernelSin(y.y0, y.y1, 1);
  return flip_sign_by(v, (static_cast<uint32_t>(n) << 30) ^ static_cast<uint32_t>(hx));
}

extern "C" [[gnu::aligned(64)]] double vesk_scalar_Cos(double x) {
  const double ax = clear_sign(x);
  if (ax < B) return scalar_KernelCos(x);
  const int32_t ix = high_word(x) & 0x7FFFFFFF;
  if (ix > 0x413921FB) [[unlikely]] return one_rare<true>(x);
  Remainder y;
  const int32_t n = scalar_ReduceHalfPiMagnitude(ax, ix, y);
  const double v = (n & 1) ? scalar_KernelSin(y.y0, y.y1, 1) : scalar_KernelCos(y.y0, y.y1);
  return negate_if_bit1(v, n + 1);
}

extern "C" [[gnu::aligned(64)]] void vesk_scalar_SinCos(double x, double* sine, double* cosine) {
  const double ax = clear_sign(x);
  if (ax < B) {
    const double s = scalar_KernelSin(x, 0.0, 0);
    const double c = scalar_KernelCos(x);
    *sine = s;
    *cosine = c;
    return;
  }
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix > 0x413921FB) [[unlikely]] return sincos_rare(x, sine, cosine);
  Remainder y;
  const int32_t n = scalar_ReduceHalfPiMagnitude(ax, ix, y);
  const double s = scalar_KernelSin(y.y0, y.y1, 1);
  const double c = scalar_KernelCos(y.y0, y.y1);
  const bool odd = (n & 1) != 0;
  // sine first, then cosine: with one object for both, it ends as the cosine
  *sine = flip_sign_by(odd ? c : s, (static_cast<uint32_t>(n) << 30) ^ static_cast<uint32_t>(hx));
  *cosine = negate_if_bit1(odd ? s : c, n + 1);
}
