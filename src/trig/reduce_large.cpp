// Multi-precision reduction of huge arguments by pi/2.
//
// X = sum x[i] 2^(e0 - 24 i) is multiplied by 2/pi in 24-bit pieces held in
// binary64 values (every product and sum below 2^53, so exact), using only the
// chunks of 2/pi that matter modulo 8.  The fraction of the product is
// distilled into 24-bit integers, folded to [-1/2, 1/2), turned back into
// doubles and multiplied by pi/2 in five 24-bit chunks; the terms are summed
// into a head and a tail.  When cancellation leaves the leading fraction
// chunks zero, more chunks of 2/pi are brought in and the product is redone.
//
// Working precision: jk = 4 (five partial products in the first pass) and
// jp = 4 (five chunks of pi/2).
//
// Array bounds.  The working arrays hold 20 entries and kTwoOverPi 66; the
// largest indices read are f[jx + jz], q[jz] and iq[jz] (jz + 1 after the final
// split) and kTwoOverPi[jv + jz].  jz passes jk only by recomputation, and a
// pass ending at jz implies that the fraction of X 2/pi (or its complement)
// starts with at least 24 (jz - jk - 1) - 2 zero bits.  The closest that any
// binary64 comes to a multiple of pi/2 is a distance of about 2^-61.5 in units
// of pi/2 (reduce_large_test checks the best approximation at every exponent
// against 2^-64), so jz never exceeds jk + 4 = 8 and every index stays far
// inside; the static_asserts below tie that to the array sizes, and no check
// is made at run time.
#include "common/words.h"
#include "trig/trig.h"

namespace vesk {

// 2/pi = sum kTwoOverPi[i] 2^(-24 (i + 1)), i = 0 .. 65, to within 2^-1584:
// enough for e0 up to 1000 (jv <= 41) with room for recomputation.
extern const int32_t kTwoOverPi[66] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163,
    0xABDEBB, 0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129,
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C,
    0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF,
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292,
    0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3,
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, 0x4D7327, 0x310606, 0x1556CA,
    0x73A8C9, 0x60E27B, 0xC08C6B,
};

// pi/2 in 24-bit chunks from its leading bit, with their place values
// (2^0 .. 2^-23, 2^-24 .. 2^-47, ...).  Only entries 0 .. jp are read.
extern const double kPiOverTwoChunks[8] = {
    from_bits(0x3FF921FB40000000),  // 1.5707962512969971
    from_bits(0x3E74442D00000000),  // 7.5497894158615964e-08
    from_bits(0x3CF8469880000000),  // 5.3903025299577648e-15
    from_bits(0x3B78CC5160000000),  // 3.2820034158079129e-22
    from_bits(0x39F01B8380000000),  // 1.2706557530806761e-29
    from_bits(0x387A252040000000),  // 1.2293330898111133e-36
    from_bits(0x36E3822280000000),  // 2.7337005381646456e-44
    from_bits(0x3569F31D00000000),  // 2.1674168387780482e-51
};

namespace {

constexpr double two24 = from_bits(0x4170000000000000);       // 2^24
constexpr double twon24 = from_bits(0x3E70000000000000);      // 2^-24
constexpr double one_eighth = from_bits(0x3FC0000000000000);  // 0.125
constexpr double eight = from_bits(0x4020000000000000);       // 8.0
constexpr double half = from_bits(0x3FE0000000000000);        // 0.5
constexpr double one = from_bits(0x3FF0000000000000);         // 1.0

constexpr int32_t jk = 4;  // first pass: q[0] .. q[jk]
constexpr int32_t jp = 4;  // chunks of pi/2 in the final product

constexpr int32_t kWork = 20;           // size of f, q, fq and iq
constexpr int32_t kTableSize = 66;      // size of kTwoOverPi
constexpr int32_t kMaxJx = 2;           // nx <= 3
constexpr int32_t kMaxJv = (1000 - 3) / 24;  // e0 <= 1000
// Recomputation ends at jz <= jk + 3 (a 2^-64 approach to a multiple of pi/2
// zeroes fewer than three whole chunks past the first pass); the final split
// adds one.
constexpr int32_t kMaxJz = jk + 3 + 1;
static_assert(kMaxJx + kMaxJz < kWork, "f[jx + jz]");
static_assert(kMaxJz + 1 < kWork, "q, iq and fq after the final split");
static_assert(kMaxJv + kMaxJz < kTableSize, "kTwoOverPi[jv + jz]");

// 2^k for -1022 <= k <= 1023, built from its exponent field: the value that
// scalar_ScaleByPow2(1.0, k) returns.  Every k below is q0 or -q0, and q0 stays
// within -27 - 24 (kMaxJz - jk + 1) and 2 (it only drops by 24 per leading
// zero chunk dropped).
inline double pow2(int32_t k) { return from_words(static_cast<uint32_t>(k + 1023) << 20, 0); }
static_assert(-27 - 24 * (kMaxJz - jk + 1) >= -1022);

// z * 2^k for a z that is zero or an integer below 2^53 and a k that keeps the
// product normal: exact, so it is the value scalar_ScaleByPow2(z, k) returns.
inline double scale(double z, int32_t k) { return z * pow2(k); }

// floor(v) for 0 <= v < 2^52: the integer part, exact through a 64-bit
// conversion; scalar_Floor gives the same value here (+0 for +0).
inline double floor_nonnegative(double v) { return static_cast<double>(static_cast<int64_t>(v)); }

// One partial product: the sum over j of x[j] f[jx + i - j], exact.
inline double partial_product(const double* x, const double* f, int32_t jx, int32_t i) {
  double fw = 0.0;
  for (int32_t j = 0; j <= jx; ++j) fw = fw + (x[j] * f[jx + i - j]);
  return fw;
}

}  // namespace

int32_t scalar_ReduceHalfPiLarge(const double* x, double* y, int32_t e0, int32_t nx) {
  double f[kWork], q[kWork], fq[kWork];
  int32_t iq[kWork];

  const int32_t jx = nx - 1;
  // jv: the chunk of 2/pi that meets x[0] in q[0]; every product with an
  // earlier chunk is a multiple of 8 and is never formed.
  int32_t jv, q0;
  if (e0 < -20) {
    jv = 0;
    q0 = e0 - 24;
  } else {
    jv = (e0 - 3) / 24;
    q0 = e0 - 24 * (jv + 1);  // -27 .. 2
  }

  for (int32_t i = 0; i <= jx + jk; ++i) {
    const int32_t j = jv - jx + i;
    f[i] = (j < 0) ? 0.0 : static_cast<double>(kTwoOverPi[j]);
  }
  for (int32_t i = 0; i <= jk; ++i) q[i] = partial_product(x, f, jx, i);

  int32_t jz = jk;
  int32_t n, ih;
  double z;
  for (;;) {
    // Distil q[0..jz] into 24-bit chunks iq[0] (lowest) .. iq[jz - 1] and the
    // rest z, of place value 2^q0: fw = trunc(2^-24 z), iq[i] = z - 2^24 fw,
    // z = q[j - 1] + fw.  Every value here is a nonnegative integer below
    // 2^51, so each of those binary64 steps is exact, and they are carried
    // out in 64-bit integers, where they are a shift, a mask and an add.
    int64_t zi = static_cast<int64_t>(q[jz]);
    for (int32_t i = 0, j = jz; j > 0; ++i, --j) {
      const int64_t fw = zi >> 24;
      iq[i] = static_cast<int32_t>(zi & 0xFFFFFF);
      zi = static_cast<int64_t>(q[j - 1]) + fw;
    }
    z = static_cast<double>(zi);

    z = scale(z, q0);  // z < 2^51, q0 >= -27
    z = z - (eight * floor_nonnegative(z * one_eighth));  // z mod 8; exact
    n = static_cast<int32_t>(z);
    z = z - static_cast<double>(n);

    ih = 0;  // 1 or 2 when the fraction is at least one half
    if (q0 > 0) {  // the top q0 bits of iq[jz - 1] are integer bits
      const int32_t i = iq[jz - 1] >> (24 - q0);
      n += i;
      iq[jz - 1] -= i << (24 - q0);
      ih = iq[jz - 1] >> (23 - q0);
    } else if (q0 == 0) {
      ih = iq[jz - 1] >> 23;
    } else if (z >= half) {
      ih = 2;
    }

    if (ih > 0) {  // take 1 - fraction, and n + 1
      n += 1;
      // From the lowest chunk: zeros stay zero up to the first nonzero chunk
      // j, which becomes 2^24 - j; every chunk above becomes 2^24 - 1 - j.
      int32_t carry = 0;
      for (int32_t i = 0; i < jz; ++i) {
        const int32_t j = iq[i];
        const int32_t from = (carry != 0) ? 0xFFFFFF : (j != 0) ? 0x1000000 : 0;
        iq[i] = from - j;
        carry |= static_cast<int32_t>(j != 0);
      }
      if (q0 == 1) iq[jz - 1] &= 0x7FFFFF;
      if (q0 == 2) iq[jz - 1] &= 0x3FFFFF;
      if (ih == 2) {
        z = one - z;
        if (carry != 0) z = z - pow2(q0);
      }
    }

    if (z != 0.0) break;
    int32_t j = 0;
    for (int32_t i = jz - 1; i >= jk; --i) j |= iq[i];
    if (j != 0) break;

    // Every fraction bit seen so far is zero: bring in k more chunks of 2/pi,
    // one more than the zero chunks among iq[jk - 1] .. iq[1].
    int32_t k = 1;
    while (k < jk && iq[jk - k] == 0) ++k;
    for (int32_t i = jz + 1; i <= jz + k; ++i) {
      f[jx + i] = static_cast<double>(kTwoOverPi[jv + i]);
      q[i] = partial_product(x, f, jx, i);
    }
    jz += k;
  }

  if (z == 0.0) {  // drop the leading zero chunks
    jz -= 1;
    q0 -= 24;
    while (iq[jz] == 0) {
      jz -= 1;
      q0 -= 24;
    }
  } else {  // the fraction left in z becomes the top chunk, split if it is wider
    z = scale(z, -q0);  // an integer below 2^27
    if (z >= two24) {
      const double fw = static_cast<double>(static_cast<int32_t>(twon24 * z));
      iq[jz] = static_cast<int32_t>(z - (two24 * fw));
      jz += 1;
      q0 += 24;
      iq[jz] = static_cast<int32_t>(fw);
    } else {
      iq[jz] = static_cast<int32_t>(z);
    }
  }

  // Dropping stops at a nonzero chunk at index jk or above (the chunks above jk
  // were all zero, and recomputation found a nonzero one).
  if (jz < jk) __builtin_unreachable();

  // Back to binary64: q[i] = iq[i] 2^(q0 - 24 (jz - i)), exact.
  double fw = pow2(q0);
  for (int32_t i = jz; i >= 0; --i) {
    q[i] = fw * static_cast<double>(iq[i]);
    fw = fw * twon24;
  }

  // Times pi/2: fq[0] is the largest term, fq[jz] the smallest.
  for (int32_t m = 0; m <= jz; ++m) {  // m = jz - i
    fw = 0.0;
    for (int32_t k = 0; k <= jp && k <= m; ++k) fw = fw + (kPiOverTwoChunks[k] * q[jz - m + k]);
    fq[m] = fw;
  }

  // Head: the sum from the smallest term up; tail: what the head lost.
  fw = 0.0;
  for (int32_t i = jz; i >= 0; --i) fw = fw + fq[i];
  y[0] = (ih == 0) ? fw : -fw;
  fw = fq[0] - fw;
  for (int32_t i = 1; i <= jz; ++i) fw = fw + fq[i];
  y[1] = (ih == 0) ? fw : -fw;
  return n & 7;
}

}  // namespace vesk
