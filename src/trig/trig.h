// Internal interface of the trigonometric subsystem: the reductions by pi/2
// and the tables they read.  The polynomial kernels are in trig/kernels.h.
//
// Reduction by pi/2.  Below 3pi/4 one subtraction of pi/2, held in two parts
// (three when x shares its high word with pi/2 and the first difference
// cancels).  Below 1647100 (2^20 pi/2) n = |x| 2/pi rounded, and n pi/2 is
// subtracted in up to three stages of 33 bits each with a rounded tail, a later
// stage only when the previous one lost more than 16 (then 49) bits to
// cancellation.  Larger finite arguments are cut into 24-bit chunks for the
// multi-precision reduction; an infinity or a NaN is not reduced: both halves
// become the default NaN and n = 0.  The two common ranges are inline, so the
// sine and cosine evaluate them in place; the others are out of line.
#pragma once

#include <cstdint>

#include "common/words.h"

namespace vesk {

// Reduces x by pi/2: returns n and writes y[0] + y[1] ~= x - N pi/2 with
// |y[0] + y[1]| <= about pi/4, where N = n for |x| < 1647100 and N = n (mod 8)
// above.  n is +-1 below 3pi/4, |x| 2/pi rounded to nearest (sign of x) below
// 1647100, and -7 .. 7 (sign of x) above.  For an infinity or a NaN both
// halves are the default NaN and n is 0.  Both y[0] and y[1] are always
// written.
inline int32_t scalar_ReduceHalfPi(double x, double* y);

// scalar_ReduceHalfPi for |x| >= 1647100, infinities and NaNs.
int32_t scalar_ReduceHalfPiRare(double x, double* y);

// y0 + y1, returned in two registers.
struct Remainder {
  double y0, y1;
};

// scalar_ReduceHalfPi for |x| < 1647100 (high word of |x| at most 0x413921FB,
// which the caller has checked): n, and the remainder in y.  Inline, with
// the remainder in locals, so that a caller keeps it in registers.
inline int32_t scalar_ReduceHalfPiCommon(double x, Remainder& y);

// The same reduction of |x| = ax (high word iax), for the sine and cosine,
// which take the sign of x at the end: n >= 1 and the remainder of |x|.  For
// negative x, scalar_ReduceHalfPiCommon gives -n and the negated remainder,
// but for the sign of a zero tail y1; the kernels give the same bits for
// either sign of a zero tail, and the sine kernel is odd and the cosine kernel
// even in every rounded step, so the results are those of x's reduction.
inline int32_t scalar_ReduceHalfPiMagnitude(double ax, int32_t iax, Remainder& y);
// scalar_ReduceHalfPi for finite |x| >= 1647100: the remainder, and n in *n.
Remainder scalar_ReduceHalfPiHuge(double x, int32_t* n);

// Reduces the huge argument X = sum x[i] 2^(e0 - 24 i), i < nx, by pi/2: writes
// the two-double remainder of X - N pi/2 to y and returns N & 7, N the integer
// nearest X 2/pi.  Each x[i] is an integer in [0, 2^24), x[0] >= 2^23 and
// x[nx - 1] != 0; 1 <= nx <= 3 and -3 <= e0 <= 1000 (the range the caller above
// produces; the working arrays are sized for it).
int32_t scalar_ReduceHalfPiLarge(const double* x, double* y, int32_t e0, int32_t nx);

// Entry i holds bits 24i+1 .. 24i+24 after the binary point of 2/pi.
extern const int32_t kTwoOverPi[66];
// pi/2 cut into 24-bit pieces from its leading bit, each with its place value.
extern const double kPiOverTwoChunks[8];

// High words of the doubles nearest m pi/2, m = 1 .. 32.  A medium argument
// whose high word is one of these may lie close to n pi/2, so the cancellation
// test of the first stage is made for it (the entry for m = 32 is never read).
inline constexpr int32_t kHalfPiMultiplesHigh[32] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB, 0x404921FB,
};

namespace reduce {

// pi/2 in three pieces of 33 significant bits, each with its rounded tail:
// n * pio2_k is exact for every n <= 2^20.
inline constexpr double pio2_1 = from_bits(0x3FF921FB54400000);   // 1.5707963267341256
inline constexpr double pio2_1t = from_bits(0x3DD0B4611A626331);  // 6.0771005065061922e-11
inline constexpr double pio2_2 = from_bits(0x3DD0B4611A600000);   // 6.077100506303966e-11
inline constexpr double pio2_2t = from_bits(0x3BA3198A2E037073);  // 2.0222662487959506e-21
inline constexpr double pio2_3 = from_bits(0x3BA3198A2E000000);   // 2.0222662487111665e-21
inline constexpr double pio2_3t = from_bits(0x397B839A252049C1);  // 8.4784276603688996e-32
inline constexpr double invpio2 = from_bits(0x3FE45F306DC9C883);  // 0.63661977236758138 (2/pi)
inline constexpr double half = from_bits(0x3FE0000000000000);     // 0.5

inline constexpr int32_t kPiOverTwoHigh = 0x3FF921FB;  // high word of pi/2

inline int32_t biased_exponent(double v) { return (high_word(v) >> 20) & 0x7FF; }

}  // namespace reduce

namespace reduce {

// Below 3pi/4 (ix <= 0x4002D97B): z = x - pi/2 in two parts (three when x
// shares its high word with pi/2 and the first difference cancels), each
// piece of pi/2 passed through signed (x's sign, or none for |x|).
template <class Signed>
inline void reduce_small(double x, int32_t ix, Signed signed_like_x, Remainder& y) {
  double z = x - signed_like_x(pio2_1);  // exact: |x| and pio2_1 within a factor of two
  if (ix != kPiOverTwoHigh) {
    const double t1 = signed_like_x(pio2_1t);
    y.y0 = z - t1;
    y.y1 = (z - y.y0) - t1;
  } else {  // x near pi/2: 33 more bits of pi/2
    z = z - signed_like_x(pio2_2);
    const double t2 = signed_like_x(pio2_2t);
    y.y0 = z - t2;
    y.y1 = (z - y.y0) - t2;
  }
}

// From 3pi/4 to 1647100 (just above 2^20 pi/2), on t = |x| with high word
// ix: returns n = |x| 2/pi rounded (1 .. 2^20) and the remainder of |x|.
inline int32_t reduce_medium(double t, int32_t ix, Remainder& y) {
  const int32_t n = static_cast<int32_t>((t * invpio2) + half);
  const double fn = static_cast<double>(n);
  double r = t - (fn * pio2_1);  // exact: fn * pio2_1 is, and r cancels
  double w = fn * pio2_1t;
  y.y0 = r - w;
  // The next 33 bits of pi/2 and their tail: r - w is redone on them.
  const auto next_stage = [&](double pio2_k, double pio2_kt) {
    t = r;
    w = fn * pio2_k;
    r = t - w;
    w = (fn * pio2_kt) - ((t - r) - w);
    y.y0 = r - w;
  };
  // A first stage that left more than 16 bits of cancellation needs the
  // second stage, and after 49 bits the third.  Below 32 pi/2 that can only
  // happen when x shares its high word with n pi/2.
  if (n >= 32 || ix == kHalfPiMultiplesHigh[n - 1]) {
    const int32_t j = ix >> 20;
    if (j - biased_exponent(y.y0) > 16) {
      next_stage(pio2_2, pio2_2t);
      if (j - biased_exponent(y.y0) > 49) next_stage(pio2_3, pio2_3t);
    }
  }
  y.y1 = (r - y.y0) - w;
  return n;
}

}  // namespace reduce

inline int32_t scalar_ReduceHalfPiCommon(double x, Remainder& y) {
  using namespace reduce;
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;

  // Negative x: the same steps on the negated constants and, from 3pi/4 on,
  // the sign flipped at the end.  x - (-c) is the operation x + c, and
  // negation is a sign flip, so this is the arithmetic of each sign exactly;
  // done on the bit patterns, it costs no branch on the sign.
  // (The sign is kept as a vector mask so that the flips stay in the floating
  // registers.)
  const SignMask sign = sign_of(x);
  const auto signed_like_x = [sign](double c) { return flip_by(c, sign); };

  if (ix <= 0x4002D97B) {  // |x| < 2.3561935424804688, just below 3pi/4: n = +-1
    // The small range takes the positive steps only for hx > 0: +0 and the
    // positive subnormals whose high word is 0 take the steps of a negative x.
    // No export reduces them (they are below B), so this costs the exports
    // nothing.
    if (hx == 0) [[unlikely]] {
      reduce_small(x, ix, [](double c) { return flip_sign(c); }, y);
      return -1;
    }
    reduce_small(x, ix, signed_like_x, y);
    return (hx >> 31) | 1;  // 1, or -1 for negative x
  }
  const int32_t n = reduce_medium(clear_sign(x), ix, y);
  y.y0 = signed_like_x(y.y0);
  y.y1 = signed_like_x(y.y1);
  const int32_t s = hx >> 31;  // 0, or -1 for negative x
  return (n ^ s) - s;
}

inline int32_t scalar_ReduceHalfPiMagnitude(double ax, int32_t iax, Remainder& y) {
  using namespace reduce;
  if (iax <= 0x4002D97B) {
    reduce_small(ax, iax, [](double c) { return c; }, y);
    return 1;
  }
  return reduce_medium(ax, iax, y);
}

inline int32_t scalar_ReduceHalfPi(double x, double* y) {
  if ((high_word(x) & 0x7FFFFFFF) <= 0x413921FB) {  // |x| < 1647100
    Remainder r;
    const int32_t n = scalar_ReduceHalfPiCommon(x, r);
    y[0] = r.y0;
    y[1] = r.y1;
    return n;
  }
  // Through a local of its own, so that a caller's y need not live in memory
  // for the two ranges above.
  double rare[2];
  const int32_t n = scalar_ReduceHalfPiRare(x, rare);
  y[0] = rare[0];
  y[1] = rare[1];
  return n;
}

}  // namespace vesk
