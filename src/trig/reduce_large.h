// The reduction of huge arguments by pi/2: what its two forms share.  The
// routine on 24-bit chunks (reduce_chunks.cpp) is the general form; the
// integer form (reduce_large.cpp) reaches the same result by exact integer
// arithmetic for most arguments and leaves the others to the routine.
//
// The routine: X = sum x[i] 2^(e0 - 24 i) is multiplied by 2/pi in 24-bit
// pieces held in binary64 values (every product and sum below 2^53, so exact),
// using only the chunks of 2/pi that matter modulo 8.  The fraction of the
// product is distilled into 24-bit integers, folded to [-1/2, 1/2), turned
// back into doubles and multiplied by pi/2 in five 24-bit chunks; the terms
// are summed into a head and a tail.  When cancellation leaves the leading fraction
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
#pragma once

#include <cstdint>

#include "common/words.h"
#include "trig/trig.h"

namespace vesk {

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

// The products of q[0 .. jz] by pi/2 summed into a head and a tail, written
// once over V (common/value.h) for the scalar routines and the lanes of
// array/lanes/reduce_huge.h.  fq[0] is the largest term, fq[jz] the smallest.
// Each sum starts from 0.0 + its first product, which is that product (no
// term is negative, so none is -0); likewise the head.  The head is the sum
// from the smallest term up, the tail what the head lost.
template <class V>
[[gnu::always_inline]] inline void head_and_tail(const V* q, int32_t jz, V& head, V& tail) {
  V fq[kWork];
#pragma GCC unroll 8
  for (int32_t m = 0; m <= jz; ++m) {  // m = jz - i
    V fw = constant<V>(kPiOverTwoChunks[0]) * q[jz - m];
#pragma GCC unroll 8
    for (int32_t k = 1; k <= jp && k <= m; ++k) fw = fw + (constant<V>(kPiOverTwoChunks[k]) * q[jz - m + k]);
    fq[m] = fw;
  }
  V fw = fq[jz];
#pragma GCC unroll 8
  for (int32_t i = jz - 1; i >= 0; --i) fw = fw + fq[i];
  head = fw;
  fw = fq[0] - fw;
#pragma GCC unroll 8
  for (int32_t i = 1; i <= jz; ++i) fw = fw + fq[i];
  tail = fw;
}

// The steps after the last chunk is known: the chunks iq[0..jz] back to
// binary64, times pi/2, summed into a head and a tail (negated for ih > 0).
[[gnu::always_inline]] inline void to_two_doubles(const int32_t* iq, int32_t jz, int32_t q0, int32_t ih,
                                                  double* y) {
  double q[kWork];
  // Back to binary64: q[i] = iq[i] 2^(q0 - 24 (jz - i)), exact.  The weights
  // 2^q0, 2^(q0 - 24), ... (each the previous times 2^-24, exactly) are built
  // directly, so that no chain of products delays the smallest term.
  for (int32_t i = jz; i >= 0; --i) q[i] = pow2(q0 - 24 * (jz - i)) * static_cast<double>(iq[i]);
  double head, tail;
  head_and_tail(q, jz, head, tail);
  y[0] = (ih == 0) ? head : -head;
  y[1] = (ih == 0) ? tail : -tail;
}

}  // namespace

// The routine on the chunks of ax, for the arguments that the integer form
// leaves to it.  1647100 <= ax < inf: ax = 2^e0 (tx[0] + tx[1] 2^-24 + tx[2] 2^-48) exactly,
// each tx[i] an integer below 2^24.  With z = |x| 2^-e0 in [2^23, 2^24), the
// chunks are trunc(z), then trunc of the fraction times 2^24, twice; every
// step is exact, and z = m 2^-29 for the 53-bit significand m of x, so they
// are the top 24, the next 24 and the last 5 bits of m (the latter times 2^19),
// cut out with shifts.  Out of line, so that the integer form keeps a small
// frame, with the routine inlined in it (flatten), so that it works on the
// chunks in place.
int32_t reduce_by_chunks(uint64_t m, int32_t e0, double* y);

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

  // The point lies in the upper word: 24 jk - q0 = 64 + s, 33 <= s <= 59.
  const uint64_t lo = static_cast<uint64_t>(big_q), hi = static_cast<uint64_t>(big_q >> 64);
  const int32_t s = 24 * jk - 64 - q0;
  const uint64_t top = (hi >> (s - 1)) & 1;
  const uint64_t flip = uint64_t{0} - top;  // all ones when ih = 2
  const uint64_t f_lo = (lo ^ flip) + top;
  const uint64_t f_hi = ((hi ^ flip) + static_cast<uint64_t>(f_lo < top)) & ((uint64_t{1} << s) - 1);
  const int64_t frac = static_cast<int64_t>(f_hi >> (24 * jk - 64));
  if (frac == 0) [[unlikely]] return false;

  int32_t iq[kWork];
  iq[0] = static_cast<int32_t>(f_lo & 0xFFFFFF);
  iq[1] = static_cast<int32_t>((f_lo >> 24) & 0xFFFFFF);
  iq[2] = static_cast<int32_t>(((f_lo >> 48) | (f_hi << 16)) & 0xFFFFFF);
  iq[3] = static_cast<int32_t>((f_hi >> 8) & 0xFFFFFF);
  iq[jk] = static_cast<int32_t>(frac & 0xFFFFFF);
  iq[jk + 1] = static_cast<int32_t>(frac >> 24);
  to_two_doubles(iq, jk + 1, q0 + 24, 2 * static_cast<int32_t>(top), y);
  n = static_cast<int32_t>(((hi >> s) + top) & 7);
  return true;
}

// 1647100 <= ax < inf, with ax = 2^e0 (m 2^-29): the integer form where it
// applies, else the routine on the chunks.  Inline, so that the exports'
// paths from 1647100 on keep n, y0 and y1 in registers.
[[gnu::always_inline]] inline HalfPiReduction reduce_huge(double ax) {
  const int32_t e0 = (high_word(ax) >> 20) - 1046;  // -3 .. 1000
  const uint64_t m = (to_bits(ax) & 0x000FFFFFFFFFFFFFu) | 0x0010000000000000u;
  double y[2];
  int32_t n;
  if (!reduce_by_integer_products(m, e0, n, y)) [[unlikely]] n = reduce_by_chunks(m, e0, y);
  return {n, y[0], y[1]};
}

// reduce_huge for scalar_ReduceHalfPi (trig.h).
struct HugeInline {
  [[gnu::always_inline]] HalfPiReduction operator()(double ax) const { return reduce_huge(ax); }
};

}  // namespace

}  // namespace vesk
