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
// of pi/2 (the test ReduceHalfPiLarge.ClosestApproachLeavesTheArraysRoom finds
// the closest double at every exponent with MPFR and checks it against 2^-64),
// so jz never exceeds jk + 4 = 8 and every index stays far inside (the arrays
// would allow jz = 17); the static_asserts below tie that to the array sizes,
// and no check is made at run time.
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
// scalar_ScaleByPow2(1.0, k) returns.  It is used with q0 - 24 m, 0 <= m <= jz,
// for the final q0, which lies within -27 - 24 (kMaxJz - jk + 1) and 2 (it only
// drops by 24 per leading zero chunk dropped, and rises by 24 only from below
// -24).
inline double pow2(int32_t k) { return from_words(static_cast<uint32_t>(k + 1023) << 20, 0); }
static_assert(-27 - 24 * (kMaxJz - jk + 1) - 24 * (kMaxJz + 1) >= -1022);

// One partial product: the sum over j of x[j] f[jx + i - j], exact.  It starts
// from 0.0 + the first product, which is that product: no product here is
// negative, so none is -0.
inline double partial_product(const double* x, const double* f, int32_t jx, int32_t i) {
  double fw = x[0] * f[jx + i];
  for (int32_t j = 1; j <= jx; ++j) fw = fw + (x[j] * f[jx + i - j]);
  return fw;
}

// The steps after the last chunk is known: the chunks iq[0..jz] back to
// binary64, times pi/2, summed into a head and a tail (negated for ih > 0).
[[gnu::always_inline]] inline void to_two_doubles(const int32_t* iq, int32_t jz, int32_t q0, int32_t ih,
                                                  double* y) {
  double q[kWork], fq[kWork];
  // Back to binary64: q[i] = iq[i] 2^(q0 - 24 (jz - i)), exact.  The weights
  // 2^q0, 2^(q0 - 24), ... (each the previous times 2^-24, exactly) are built
  // directly, so that no chain of products delays the smallest term.
  for (int32_t i = jz; i >= 0; --i) q[i] = pow2(q0 - 24 * (jz - i)) * static_cast<double>(iq[i]);

  // Times pi/2: fq[0] is the largest term, fq[jz] the smallest.  Each sum
  // starts from 0.0 + its first product, which is that product (no term is
  // negative, so none is -0); likewise the head below.
  for (int32_t m = 0; m <= jz; ++m) {  // m = jz - i
    double fw = kPiOverTwoChunks[0] * q[jz - m];
    for (int32_t k = 1; k <= jp && k <= m; ++k) fw = fw + (kPiOverTwoChunks[k] * q[jz - m + k]);
    fq[m] = fw;
  }

  // Head: the sum from the smallest term up; tail: what the head lost.
  double fw = fq[jz];
  for (int32_t i = jz - 1; i >= 0; --i) fw = fw + fq[i];
  y[0] = (ih == 0) ? fw : -fw;
  fw = fq[0] - fw;
  for (int32_t i = 1; i <= jz; ++i) fw = fw + fq[i];
  y[1] = (ih == 0) ? fw : -fw;
}

}  // namespace

// The multi-precision routine on the chunks x[0 .. nx - 1].
int32_t scalar_ReduceHalfPiLarge(const double* x, double* y, int32_t e0, int32_t nx) {
  double f[kWork], q[kWork];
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

  // From the distillation to the conversion back every quantity is an integer
  // below 2^51 or a fraction of at most 27 bits, and each binary64 step on it
  // (z 2^q0, z - 8 floor(z / 8), the integer part n and the fraction z - n,
  // the comparison z >= 1/2, 1 - z, the subtraction of 2^q0, and z 2^-q0) is
  // exact.  Those steps are carried out in 64-bit integers, where they are
  // shifts, masks and adds: zi is z before the scaling by 2^q0, and frac is
  // the fraction z in units of 2^q0 (always 0 for q0 >= 0).  The values are
  // the same, so are the bits; only the time differs.
  int32_t jz = jk;
  int32_t n, ih;
  int64_t frac;
  for (;;) {
    // Distil q[0..jz] into 24-bit chunks iq[0] (lowest) .. iq[jz - 1] and the
    // rest zi, of place value 2^q0: fw = trunc(2^-24 z), iq[i] = z - 2^24 fw,
    // z = q[j - 1] + fw, every value a nonnegative integer below 2^51.
    int64_t zi = static_cast<int64_t>(q[jz]);
    for (int32_t i = 0, j = jz; j > 0; ++i, --j) {
      const int64_t fw = zi >> 24;
      iq[i] = static_cast<int32_t>(zi & 0xFFFFFF);
      zi = static_cast<int64_t>(q[j - 1]) + fw;
    }

    // z = zi 2^q0 mod 8; n its integer part, frac its fraction
    if (q0 >= 0) {
      n = static_cast<int32_t>((zi << q0) & 7);
      frac = 0;
    } else {
      n = static_cast<int32_t>((zi >> -q0) & 7);
      frac = zi & ((int64_t{1} << -q0) - 1);
    }

    ih = 0;  // 1 or 2 when the fraction is at least one half
    if (q0 > 0) {  // the top q0 bits of iq[jz - 1] are integer bits
      const int32_t i = iq[jz - 1] >> (24 - q0);
      n += i;
      iq[jz - 1] -= i << (24 - q0);
      ih = iq[jz - 1] >> (23 - q0);
    } else if (q0 == 0) {
      ih = iq[jz - 1] >> 23;
    } else if (frac >= (int64_t{1} << (-q0 - 1))) {  // z >= 1/2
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
        frac = (int64_t{1} << -q0) - frac;  // z = 1 - z
        if (carry != 0) frac -= 1;          // z = z - 2^q0
      }
    }

    if (frac != 0) break;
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

  if (frac == 0) {  // drop the leading zero chunks
    jz -= 1;
    q0 -= 24;
    while (iq[jz] == 0) {
      jz -= 1;
      q0 -= 24;
    }
  } else {  // z 2^-q0 = frac becomes the top chunk, split if it is wider
    if (frac >= 0x1000000) {
      iq[jz] = static_cast<int32_t>(frac & 0xFFFFFF);
      jz += 1;
      q0 += 24;
      iq[jz] = static_cast<int32_t>(frac >> 24);
    } else {
      iq[jz] = static_cast<int32_t>(frac);
    }
  }

  // Dropping stops at a nonzero chunk at index jk or above (the chunks above jk
  // were all zero, and recomputation found a nonzero one).
  if (jz < jk) __builtin_unreachable();

  // Unrolled for the usual final lengths.
  switch (jz) {
    case 4: to_two_doubles(iq, 4, q0, ih, y); break;
    case 5: to_two_doubles(iq, 5, q0, ih, y); break;
    default: to_two_doubles(iq, jz, q0, ih, y); break;
  }
  return n & 7;
}

namespace {

// The routine for an argument 2^e0 (m 2^-29), m its 53-bit significand, with
// q0 < 0 and a nonzero fraction after the first pass; false (and nothing
// written) otherwise, when the routine itself must run.  The same result by
// exact integer arithmetic:
// - The first pass's partial products are exact integer sums, q[i] = sum over
//   j of x[j] t[jv + i - j] (t the chunks of 2/pi, zero below index 0), and
//   its distilled chunks and rest zi are the base-2^24 digits of
//   Q = sum over i <= jk of q[i] 2^(24 (jk - i)) = sum over j of x[j] W(jv - j),
//   W(s) the integer of the chunks t[s .. s + jk].  Below 2^(96 - q0) Q is the
//   fraction F (frac above the four chunks), and its next three bits are n;
//   Q is formed modulo 2^128, which keeps them all (96 - q0 + 3 <= 126).
// - ih = 2 when the fraction's top bit is set; then the chunk loop and the
//   update of frac take F to 2^(96 - q0) - F (zero chunks stay zero up to the
//   first nonzero one, which becomes 2^24 - j, and each above 2^24 - 1 - j, a
//   borrow out of frac): a negation modulo 2^(96 - q0), applied by a mask.
// - The routine then makes frac the top chunk, split in two when it is 2^24 or
//   more.  It is always split here: a zero sixth chunk gives the bits of five,
//   as every term it adds to the products by pi/2 and the head is a trailing
//   +0 (the sums are of nonnegative terms), and the tail's first step,
//   (+0 - head) + fq, is the one rounding of fq - head, as in five.
[[gnu::always_inline]] inline bool reduce_by_integer_products(uint64_t m, int32_t e0, int32_t& n, double* y) {
  using u128 = unsigned __int128;
  const int32_t jv = (e0 - 3) / 24;        // e0 >= -3
  const int32_t q0 = e0 - 24 * (jv + 1);   // -27 .. 2
  if (q0 >= 0) return false;
  uint64_t t[jk + 3];                      // t[jv - 2 .. jv + jk]
  for (int32_t k = 0; k < jk + 3; ++k) {
    const int32_t i = jv - 2 + k;
    t[k] = (i < 0) ? 0 : static_cast<uint32_t>(kTwoOverPi[i < 0 ? 0 : i]);
  }
  const auto window = [&t](int32_t o) {  // W(jv - 2 + o), 120 bits
    const uint64_t hi = (t[o] << 32) | (t[o + 1] << 8) | (t[o + 2] >> 16);
    const uint64_t lo = (t[o + 2] << 48) | (t[o + 3] << 24) | t[o + 4];
    return (static_cast<u128>(hi) << 64) | lo;
  };
  const uint64_t x0 = m >> 29, x1 = (m >> 5) & 0xFFFFFF, x2 = (m & 31) << 19;
  const u128 big_q = (x0 * window(2)) + (x1 * window(1)) + (x2 * window(0));

  const int32_t point = 24 * jk - q0;                  // 97 .. 123
  const u128 mask = (u128{1} << point) - 1;
  const int32_t top = static_cast<int32_t>(static_cast<uint64_t>(big_q >> (point - 1)) & 1);
  const u128 flip = u128{0} - static_cast<u128>(top);  // all ones when ih = 2
  const u128 fraction = ((big_q ^ flip) + (flip & 1)) & mask;
  const int64_t frac = static_cast<int64_t>(static_cast<uint64_t>(fraction >> (24 * jk)));
  if (frac == 0) [[unlikely]] return false;

  int32_t iq[kWork];
  for (int32_t i = 0; i < jk; ++i) iq[i] = static_cast<int32_t>(static_cast<uint64_t>(fraction >> (24 * i)) & 0xFFFFFF);
  iq[jk] = static_cast<int32_t>(frac & 0xFFFFFF);
  iq[jk + 1] = static_cast<int32_t>(frac >> 24);
  to_two_doubles(iq, jk + 1, q0 + 24, 2 * top, y);
  n = (static_cast<int32_t>(static_cast<uint64_t>(big_q >> point)) + top) & 7;
  return true;
}

// The routine on the chunks of ax, for the arguments that the integer form
// leaves to it.  1647100 <= ax < inf: ax = 2^e0 (tx[0] + tx[1] 2^-24 + tx[2] 2^-48) exactly,
// each tx[i] an integer below 2^24.  With z = |x| 2^-e0 in [2^23, 2^24), the
// chunks are trunc(z), then trunc of the fraction times 2^24, twice; every
// step is exact, and z = m 2^-29 for the 53-bit significand m of x, so they
// are the top 24, the next 24 and the last 5 bits of m (the latter times 2^19),
// cut out with shifts.  Out of line, so that the integer form keeps a small
// frame, with the routine inlined in it (flatten), so that it works on the
// chunks in place.
[[gnu::noinline, gnu::flatten]] int32_t reduce_by_chunks(uint64_t m, int32_t e0, double* y) {
  double tx[3];
  tx[0] = static_cast<double>(static_cast<int64_t>(m >> 29));
  tx[1] = static_cast<double>(static_cast<int64_t>((m >> 5) & 0xFFFFFF));
  tx[2] = static_cast<double>(static_cast<int64_t>((m & 31) << 19));
  const int32_t nx = (tx[2] != 0.0) ? 3 : (tx[1] != 0.0) ? 2 : 1;
  return scalar_ReduceHalfPiLarge(tx, y, e0, nx);
}

}  // namespace

// 1647100 <= ax < inf, with ax = 2^e0 (m 2^-29): the integer form where it
// applies, else the routine on the chunks.
HalfPiReduction reduce_finite_from_1647100(double ax) {
  const int32_t e0 = (high_word(ax) >> 20) - 1046;  // -3 .. 1000
  const uint64_t m = (to_bits(ax) & 0x000FFFFFFFFFFFFFu) | 0x0010000000000000u;
  double y[2];
  int32_t n;
  if (!reduce_by_integer_products(m, e0, n, y)) [[unlikely]] n = reduce_by_chunks(m, e0, y);
  return {n, y[0], y[1]};
}

}  // namespace vesk
