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

// atan of 0.5, 1, 1.5 and infinity, as head + tail.
constexpr double kAtanHi[4] = {
    from_bits(0x3FDDAC670561BB4F),  // 0.46364760900080609
    from_bits(0x3FE921FB54442D18),  // 0.78539816339744828
    from_bits(0x3FEF730BD281F69B),  // 0.98279372324732905
    from_bits(0x3FF921FB54442D18),  // 1.5707963267948966
};
constexpr double kAtanLo[4] = {
    from_bits(0x3C7A2B7F222F65E2),  // 2.2698777452961687e-17
    from_bits(0x3C81A62633145C07),  // 3.061616997868383e-17
    from_bits(0x3C7007887AF0CBBD),  // 1.3903311031230998e-17
    from_bits(0x3C91A62633145C07),  // 6.123233995736766e-17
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

constexpr double one = from_bits(0x3FF0000000000000);        // 1.0
constexpr double three_halves = from_bits(0x3FF8000000000000);  // 1.5
constexpr double two = from_bits(0x4000000000000000);        // 2.0
constexpr double minus_one = from_bits(0xBFF0000000000000);  // -1.0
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

  int32_t id;
  double t;
  if (ix < 0x3FDC0000) {            // |x| < 0.4375
    if (ix < 0x3E200000) return x;  // |x| < 2^-29: zeros and subnormals too
    id = -1;
    t = x;
  } else {
    const double ax = clear_sign(x);
    if (ix < 0x3FE60000) {         // 0.4375 <= |x| < 0.6875
      id = 0;
      t = ((ax + ax) - one) / (ax + two);
    } else if (ix < 0x3FF30000) {  // < 1.1875
      id = 1;
      t = (ax - one) / (ax + one);
    } else if (ix < 0x40038000) {  // < 2.4375
      id = 2;
      t = (ax - three_halves) / ((ax * three_halves) + one);
    } else {                       // < 2^66
      id = 3;
      t = minus_one / ax;
    }
  }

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
  if (id < 0) {
    p = x * p;
    return x - p;
  }
  p = t * p;
  p = p - kAtanLo[id];
  p = p - t;
  const double u = kAtanHi[id] - p;
  // u with its sign flipped for negative x, in the vector registers
  return flip_by(u, sign_of(x));
}
