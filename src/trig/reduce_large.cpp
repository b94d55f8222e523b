// The reduction of huge arguments by pi/2 (see reduce_large.h): the tables of
// 2/pi and pi/2 that both its forms read, the integer form, and the choice
// between it and the routine on the chunks (reduce_chunks.cpp).
#include "common/words.h"
#include "trig/reduce_large.h"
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
// (2^0 .. 2^-23, 2^-24 .. 2^-47, ...): entries 0 .. jp, the ones the final
// product reads.
extern const double kPiOverTwoChunks[jp + 1] = {
    from_bits(0x3FF921FB40000000),  // 1.5707962512969971
    from_bits(0x3E74442D00000000),  // 7.5497894158615964e-08
    from_bits(0x3CF8469880000000),  // 5.3903025299577648e-15
    from_bits(0x3B78CC5160000000),  // 3.2820034158079129e-22
    from_bits(0x39F01B8380000000),  // 1.2706557530806761e-29
};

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
