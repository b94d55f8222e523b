// Arctangent.
//
// Below 2^-29 atan x = x; from 2^66 on it is +-pi/2 to the last bit.  Between,
// |x| >= 0.4375 is mapped onto a small t around one of the points 0.5, 1, 1.5
// and infinity, whose arctangent is held in two parts, and atan t comes from
// one odd polynomial of degree 23 evaluated as two independent halves (even
// and odd powers of w = t^4).  Every NaN gives the default NaN.
#include <cstdint>

#include "common/words.h"
#include "vesk.h"

namespace {

using namespace vesk;

// One row per range, indexed by k: 0 for the direct range, 1 .. 4 for the
// points 0.5, 1, 1.5 and infinity.  atan_hi + atan_lo is the arctangent of the
// point (0 for the direct range), and t = ((|x| num_scale) - num_shift) /
// ((|x| den_scale) + den_shift) is the mapped argument.  Every product and sum
// with a 0, a 1 or a 2 here is exact, so each k gives exactly the operations
// of its range:
//   k = 0: t = |x| / 1 = |x|               k = 1: t = (2|x| - 1) / (|x| + 2)
//   k = 2: t = (|x| - 1) / (|x| + 1)       k = 3: t = (|x| - 1.5) / (1.5|x| + 1)
//   k = 4: t = -1 / |x|
// and u = atan_hi - (((t p) - atan_lo) - t) is, for k = 0, |x| - |x| p
// (0 - (a - b) = b - a: rounding to nearest is symmetric, and b - a is not 0).
struct Range {
  double num_scale, num_shift, den_scale, den_shift, atan_hi, atan_lo;
};
constexpr Range kRanges[5] = {
    {1.0, 0.0, 0.0, 1.0, 0.0, 0.0},
    {2.0, 1.0, 1.0, 2.0,
     from_bits(0x3FDDAC670561BB4F),   // 0.46364760900080609
     from_bits(0x3C7A2B7F222F65E2)},  // 2.2698777452961687e-17
    {1.0, 1.0, 1.0, 1.0,
     from_bits(0x3FE921FB54442D18),   // 0.78539816339744828
     from_bits(0x3C81A62633145C07)},  // 3.061616997868383e-17
    {1.0, 1.5, 1.5, 1.0,
     from_bits(0x3FEF730BD281F69B),   // 0.98279372324732905
     from_bits(0x3C7007887AF0CBBD)},  // 1.3903311031230998e-17
    {0.0, 1.0, 1.0, 0.0,
     from_bits(0x3FF921FB54442D18),   // 1.5707963267948966
     from_bits(0x3C91A62633145C07)},  // 6.123233995736766e-17
};

constexpr double A0 = from_bits(0x3FD555555555550D);   //  0.33333333333332932
constexpr double A1 = from_bits(0xBFC999999998EBC4);   // -0.19999999999876483
constexpr double A2 = from_bits(0x3FC24924920083FF);   //  0.14285714272503466
constexpr double A3 = from_bits(0xBFBC71C6FE231671);   // -0.11111110405462356
constexpr double A4 = from_bits(0x3FB745CDC54C206E);   //  0.090908871334365066
constexpr double A5 = from_bits(0xBFB3B0F2AF749A6D);   // -0.0769187620504483
constexpr double A6 = from_bits(0x3FB10D66A0D03D51);   //  0.066610731373875312
constexpr double A7 = from_bits(0xBFADDE2D52DEFD9A);   // -0.058335701337905735
constexpr double A8 = from_bits(0x3FA97B4B24760DEB);   //  0.049768779946159324
constexpr double A9 = from_bits(0xBFA2B4442C6A6C2F);   // -0.036531572744216916
constexpr double A10 = from_bits(0x3F90AD3AE322DA11);  //  0.016285820115365782

constexpr double half_pi = from_bits(0x3FF921FB54442D18);    // 1.5707963267948966

// |x| >= 2^66, infinities and NaNs; out of line, off the polynomial path.
[[gnu::noinline, gnu::cold]] double atan_large(double x) {
  const int32_t ix = high_word(x) & 0x7FFFFFFF;
  if (ix > 0x7FF00000 || (ix == 0x7FF00000 && low_word(x) != 0)) return kDefaultNaN;
  return (high_word(x) > 0) ? half_pi : flip_sign(half_pi);
}

}  // namespace

extern "C" double vesk_scalar_Atan(double x) {
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;
  if (ix >= 0x44100000) return atan_large(x);

  if (ix < 0x3E200000) return x;  // |x| < 2^-29: zeros and subnormals too

  // Borders 0.4375, 0.6875, 1.1875 and 2.4375; counted, not branched on.
  const int32_t k = static_cast<int32_t>(ix >= 0x3FDC0000) + static_cast<int32_t>(ix >= 0x3FE60000) +
                    static_cast<int32_t>(ix >= 0x3FF30000) + static_cast<int32_t>(ix >= 0x40038000);
  const double ax = clear_sign(x);
  const Range& g = kRanges[k];
  const double num = (ax * g.num_scale) - g.num_shift;
  const double den = (ax * g.den_scale) + g.den_shift;
  const double t = num / den;

  const double z = t * t;
  const double w = z * z;
  double s1 = w * A10;  // even half: A0, A2, ..., A10
  s1 = A8 + s1;
  s1 = w * s1;
  s1 = A6 + s1;
  s1 = w * s1;
  s1 = A4 + s1;
  s1 = w * s1;
  s1 = A2 + s1;
  s1 = w * s1;
  s1 = A0 + s1;
  s1 = z * s1;
  double s2 = w * A9;  // odd half: A1, A3, ..., A9
  s2 = A7 + s2;
  s2 = w * s2;
  s2 = A5 + s2;
  s2 = w * s2;
  s2 = A3 + s2;
  s2 = w * s2;
  s2 = A1 + s2;
  s2 = w * s2;

  double p = s1 + s2;
  p = t * p;
  p = p - g.atan_lo;
  p = p - t;
  const double u = g.atan_hi - p;
  return from_bits(to_bits(u) ^ (to_bits(x) & 0x8000000000000000u));  // the sign of x
}
