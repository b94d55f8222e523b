// Reduction by pi/2, the rare ranges: huge finite arguments, cut into 24-bit
// chunks for the multi-precision reduction, and infinities and NaNs.
#include "common/words.h"
#include "trig/trig.h"

namespace vesk {

namespace {

constexpr double two24 = from_bits(0x4170000000000000);  // 16777216

// 1647100 <= |x| < inf: |x| = 2^e0 (tx[0] + tx[1] 2^-24 + tx[2] 2^-48) exactly,
// each tx[i] an integer below 2^24.
int32_t reduce_huge(double x, double* y) {
  const int32_t ix = high_word(x) & 0x7FFFFFFF;
  const int32_t e0 = (ix >> 20) - 1046;  // -3 .. 1000
  // |x| 2^-e0, in [2^23, 2^24); the subtraction wraps for e0 < 0 as intended
  double z = from_words(static_cast<uint32_t>(ix) - (static_cast<uint32_t>(e0) << 20), low_word(x));
  double tx[3];
  tx[0] = static_cast<double>(static_cast<int32_t>(z));
  z = (z - tx[0]) * two24;
  tx[1] = static_cast<double>(static_cast<int32_t>(z));
  z = (z - tx[1]) * two24;
  tx[2] = z;
  const int32_t nx = (tx[2] != 0.0) ? 3 : (tx[1] != 0.0) ? 2 : 1;
  const int32_t n = scalar_ReduceHalfPiLarge(tx, y, e0, nx);
  if (high_word(x) < 0) {
    y[0] = -y[0];
    y[1] = -y[1];
    return -n;
  }
  return n;
}

}  // namespace

int32_t scalar_ReduceHalfPiRare(double x, double* y) {
  const int32_t ix = high_word(x) & 0x7FFFFFFF;
  if (ix > 0x7FEFFFFF) {  // infinity or NaN: no reduction
    y[0] = kDefaultNaN;
    y[1] = kDefaultNaN;
    return 0;
  }
  return reduce_huge(x, y);
}

}  // namespace vesk
