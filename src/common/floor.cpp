// Floor: the largest integer not above x.
//
// Three ranges of |x|.  Up to 2^31 - 1 the value is truncated to a 32-bit
// integer and a negative non-integer is corrected by one.  From there to 2^52
// every fraction bit lies in the low word, so they are cleared there, with a
// carry into the high word for a negative value.  From 2^52 on, and for
// infinities and NaNs, x is returned unchanged, bit for bit.
#include "common/common.h"
#include "common/words.h"
#include "vesk.h"

namespace vesk {

namespace {
constexpr double int_limit = from_bits(0x41DFFFFFFFC00000);  // 2147483647.0
constexpr double two52 = from_bits(0x4330000000000000);      // 4503599627370496.0
constexpr double one = 1.0;
}  // namespace

double scalar_Floor(double x) {
  const double a = clear_sign(x);
  if (a <= int_limit) {             // false for a NaN
    if (x == 0.0) return x;         // keeps -0.0
    // exact both ways: |x| <= 2^31 - 1
    const double t = static_cast<double>(static_cast<int32_t>(x));
    if (x == t) return t;
    if (t > x) return t - one;      // negative non-integer
    return t;                       // 0 < x < 1 gives +0.0
  }
  if (!(a < two52)) return x;       // 2^52 <= |x|, infinities and NaNs, unchanged

  // 2^31 - 1 < |x| < 2^52: unbiased exponent 30 to 51, fraction bits all in lx.
  const int32_t hx = high_word(x);
  const uint32_t lx = low_word(x);
  const int32_t e = (hx >> 20) & 0x7FF;
  const uint32_t m = 0xFFFFFFFFu >> (e - 0x413);
  if ((lx & m) == 0) return x;
  uint32_t h = static_cast<uint32_t>(hx);
  uint32_t l = lx;
  if (hx < 0) {
    l = lx + (1u << (0x433 - e));   // one unit of the lowest integer bit
    if (l < lx) h += 1;             // carry; may raise the exponent field
  }
  return from_words(h, l & ~m);
}

}  // namespace vesk

extern "C" double vesk_scalar_Floor(double x) { return vesk::scalar_Floor(x); }
