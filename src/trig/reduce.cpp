// Reduction by pi/2 of every binary64 argument.
//
// Below 3pi/4 one subtraction of pi/2, held in two parts (three when x shares
// its high word with pi/2 and the first difference cancels).  Below 1647100
// (2^20 pi/2) n = |x| 2/pi rounded, and n pi/2 is subtracted in up to three
// stages of 33 bits each with a rounded tail, a later stage only when the
// previous one lost more than 16 (then 49) bits to cancellation.  Larger finite
// arguments are cut into 24-bit chunks for the multi-precision reduction; an
// infinity or a NaN is not reduced: both halves become the default NaN, n = 0.
#include "common/words.h"
#include "trig/trig.h"

namespace vesk {

// High words of the doubles nearest m pi/2, m = 1 .. 32.  A medium argument
// whose high word is one of these may lie close to n pi/2, so the cancellation
// test of the first stage is made for it (the entry for m = 32 is never read).
extern const int32_t kHalfPiMultiplesHigh[32] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB, 0x404921FB,
};

namespace {

// pi/2 in three pieces of 33 significant bits, each with its rounded tail:
// n * pio2_k is exact for every n <= 2^20.
constexpr double pio2_1 = from_bits(0x3FF921FB54400000);   // 1.5707963267341256
constexpr double pio2_1t = from_bits(0x3DD0B4611A626331);  // 6.0771005065061922e-11
constexpr double pio2_2 = from_bits(0x3DD0B4611A600000);   // 6.077100506303966e-11
constexpr double pio2_2t = from_bits(0x3BA3198A2E037073);  // 2.0222662487959506e-21
constexpr double pio2_3 = from_bits(0x3BA3198A2E000000);   // 2.0222662487111665e-21
constexpr double pio2_3t = from_bits(0x397B839A252049C1);  // 8.4784276603688996e-32
constexpr double invpio2 = from_bits(0x3FE45F306DC9C883);  // 0.63661977236758138 (2/pi)
constexpr double half = from_bits(0x3FE0000000000000);     // 0.5
constexpr double two24 = from_bits(0x4170000000000000);    // 16777216

constexpr int32_t kPiOverTwoHigh = 0x3FF921FB;  // high word of pi/2

int32_t biased_exponent(double v) { return (high_word(v) >> 20) & 0x7FF; }

// 1647100 <= |x| < inf: |x| = 2^e0 (tx[0] + tx[1] 2^-24 + tx[2] 2^-48) exactly,
// each tx[i] an integer below 2^24.  Kept out of line: the hot paths above
// need none of its registers.
[[gnu::noinline, gnu::cold]] int32_t reduce_huge(double x, double* y) {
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

int32_t scalar_ReduceHalfPi(double x, double* y) {
  const int32_t hx = high_word(x);
  const int32_t ix = hx & 0x7FFFFFFF;

  if (ix <= 0x4002D97B) {  // |x| < 2.3561935424804688, just below 3pi/4: n = +-1
    if (hx > 0) {
      double z = x - pio2_1;  // exact: x and pio2_1 are within a factor of two
      if (ix != kPiOverTwoHigh) {
        y[0] = z - pio2_1t;
        y[1] = (z - y[0]) - pio2_1t;
      } else {  // x near pi/2: 33 more bits of pi/2
        z = z - pio2_2;
        y[0] = z - pio2_2t;
        y[1] = (z - y[0]) - pio2_2t;
      }
      return 1;
    }
    double z = x + pio2_1;
    if (ix != kPiOverTwoHigh) {
      y[0] = z + pio2_1t;
      y[1] = (z - y[0]) + pio2_1t;
    } else {
      z = z + pio2_2;
      y[0] = z + pio2_2t;
      y[1] = (z - y[0]) + pio2_2t;
    }
    return -1;
  }

  if (ix <= 0x413921FB) {  // |x| < 1647100, just above 2^20 pi/2
    double t = clear_sign(x);
    const int32_t n = static_cast<int32_t>((t * invpio2) + half);  // 1 .. 2^20
    const double fn = static_cast<double>(n);
    double r = t - (fn * pio2_1);  // exact: fn * pio2_1 is, and r cancels
    double w = fn * pio2_1t;
    y[0] = r - w;
    // The next 33 bits of pi/2 and their tail: r - w is redone on them.
    const auto next_stage = [&](double pio2_k, double pio2_kt) {
      t = r;
      w = fn * pio2_k;
      r = t - w;
      w = (fn * pio2_kt) - ((t - r) - w);
      y[0] = r - w;
    };
    // A first stage that left more than 16 bits of cancellation needs the
    // second stage, and after 49 bits the third.  Below 32 pi/2 that can only
    // happen when x shares its high word with n pi/2.
    if (n >= 32 || ix == kHalfPiMultiplesHigh[n - 1]) {
      const int32_t j = ix >> 20;
      if (j - biased_exponent(y[0]) > 16) {
        next_stage(pio2_2, pio2_2t);
        if (j - biased_exponent(y[0]) > 49) next_stage(pio2_3, pio2_3t);
      }
    }
    y[1] = (r - y[0]) - w;
    if (hx < 0) {
      y[0] = -y[0];
      y[1] = -y[1];
      return -n;
    }
    return n;
  }

  if (ix > 0x7FEFFFFF) [[unlikely]] {  // infinity or NaN: no reduction
    y[0] = kDefaultNaN;
    y[1] = kDefaultNaN;
    return 0;
  }
  return reduce_huge(x, y);
}

}  // namespace vesk
