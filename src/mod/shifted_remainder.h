// The exact integer core of the modulus: (m * 2^n) mod d for 53-bit
// significands, in a handful of steps instead of one step per bit.
//
// The remainder of |x| by |y| is m_x * 2^(n_x - n_y) mod m_y, scaled by
// 2^(n_y - 52), where m_x and m_y are the significands as integers in
// [2^52, 2^53).  Shifting one bit at a time takes up to 2097 steps; here a gap
// up to 51 bits takes its quotient from the binary64 division x / y (which the
// snapping step needs anyway) and corrects it by one unit, a gap below 64 bits
// is one 128-by-64-bit division, and a larger gap raises 2 to the gap modulo d
// by squaring (at most seven squarings and one product, each reduced by a
// precomputed reciprocal), so the cost hardly depends on the gap.
#pragma once

#include <bit>
#include <cstdint>

namespace vesk {

// divide_128_by_64 by 64-bit divisions only, for targets without a 128-by-64
// division instruction (and without a call to a 128-bit division helper):
// schoolbook division in base 2^32.  With d shifted so that its top bit is set,
// each of the two quotient digits estimated from the top 64 bits of the
// partial remainder by the top 32 bits of d is at most two too large, and the
// test against the next digit corrects it exactly.  hi < d, d != 0.
inline uint64_t divide_128_by_64_in_halves(uint64_t hi, uint64_t lo, uint64_t d, uint64_t* rem) {
  constexpr uint64_t base = uint64_t{1} << 32;
  const int s = std::countl_zero(d);
  d <<= s;
  const uint64_t d1 = d >> 32, d0 = d & (base - 1);
  const uint64_t top = s == 0 ? hi : (hi << s) | (lo >> (64 - s));  // below d: no bit lost
  const uint64_t low = lo << s;
  const uint64_t n1 = low >> 32, n0 = low & (base - 1);

  // One quotient digit of (u * 2^32 + n) / d, for u < d; *r gets the remainder.
  const auto digit = [d, d1, d0](uint64_t u, uint64_t n, uint64_t* r) {
    uint64_t q = u / d1;
    uint64_t rhat = u - q * d1;
    while (q >= base || q * d0 > ((rhat << 32) | n)) {
      --q;
      rhat += d1;
      if (rhat >= base) break;
    }
    *r = ((u << 32) | n) - q * d;  // modulo 2^64: the true remainder is below d
    return q;
  };
  uint64_t r1, r0;
  const uint64_t q1 = digit(top, n1, &r1);
  const uint64_t q0 = digit(r1, n0, &r0);
  *rem = r0 >> s;
  return (q1 << 32) | q0;
}

// The quotient of (hi * 2^64 + lo) by d, with the remainder in *rem; hi < d,
// so the quotient fits in 64 bits.
inline uint64_t divide_128_by_64(uint64_t hi, uint64_t lo, uint64_t d, uint64_t* rem) {
#if defined(__x86_64__)
  uint64_t q, r;
  __asm__("divq %[d]" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), [d] "rm"(d) : "cc");
  *rem = r;
  return q;
#else
  return divide_128_by_64_in_halves(hi, lo, d, rem);
#endif
}

// a * b mod d for a, b < 2^53 and 2^52 <= d < 2^53, given v = floor((2^111 - 1) / d).
//
// With p = a * b < 2^106 and q = floor(p / d), the estimate
// e = floor(floor(p / 2^47) * v / 2^64) is q or q - 1: v < 2^111 / d keeps e at
// most p / d, and the two truncations lose less than v / 2^64 + p / 2^111, below
// 2^-4.  So p - e * d lies in [0, 2d), below 2^54, and its low 64 bits are the
// whole of it.
inline uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t d, uint64_t v) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  const uint64_t p_high = static_cast<uint64_t>(p >> 47);  // below 2^59
  const uint64_t e = static_cast<uint64_t>((static_cast<unsigned __int128>(p_high) * v) >> 64);
  const uint64_t r = static_cast<uint64_t>(p) - e * d;
  return r >= d ? r - d : r;
}

// (m * 2^n) mod d for m < 2^53, 2^52 <= d < 2^53 and n <= 51, given
// quotient = m * 2^n / d rounded to binary64.
//
// For n >= 0 the exact quotient Q is below 2^52, so the rounded one is within
// 1/2 of it and its integer part e is floor(Q) - 1, floor(Q) or floor(Q) + 1.
// Then (Q - e) * d lies in (-d, 2d): taken modulo 2^64 and read as signed it
// is exact, and one addition or subtraction of d brings it into [0, d).  For
// n < 0, m * 2^n is below d and is its own remainder: the quotient is below 1,
// e = 0, and the result is m, the remainder in units of 2^n (the limit of the
// subtraction is then out of reach).  Without branches, on the sign of n too:
// which way the estimate is off is as good as random, and so is the sign of n
// for operands of close magnitudes.
inline uint64_t scalar_ShiftedRemainderByQuotient(uint64_t m, int32_t n, uint64_t d, double quotient) {
  const uint64_t e = static_cast<uint64_t>(static_cast<int64_t>(quotient));
  const int64_t sd = static_cast<int64_t>(d);
  const int32_t shift = n < 0 ? 0 : n;
  const int64_t limit = n < 0 ? INT64_MAX : sd;
  const int64_t r = static_cast<int64_t>((m << shift) - e * d);
  const int64_t s = r + ((r >> 63) & sd);
  return static_cast<uint64_t>(s - (s >= limit ? sd : 0));
}

// The shifts n below which scalar_ShiftedRemainder takes one 128-by-64-bit
// division; from it on, the powers of 2 by squaring.
inline constexpr int32_t kOneDivisionBelow = 64;

// (m * 2^n) mod d, exactly, for m < 2^53, 2^52 <= d < 2^53 and n >= 1.
inline uint64_t scalar_ShiftedRemainder(uint64_t m, int32_t n, uint64_t d) {
  uint64_t r;
  if (n < kOneDivisionBelow) {
    // m * 2^n < 2^116 and its high word m >> (64 - n) < 2^52 <= d
    divide_128_by_64(m >> (64 - n), m << n, d, &r);
    return r;
  }
  const uint64_t v = divide_128_by_64((uint64_t{1} << 47) - 1, ~uint64_t{0}, d, &r);  // floor((2^111 - 1) / d)

  // 2^n mod d, left to right over the bits of n: the top five bits give an
  // exponent below 32, so the start is exact and below d; then each further bit
  // squares, and a set bit doubles.
  const uint32_t un = static_cast<uint32_t>(n);
  int32_t bit = 31 - std::countl_zero(un) - 4;  // bits of n below the top five
  uint64_t t = uint64_t{1} << (un >> bit);
  while (bit > 0) {
    --bit;
    t = mul_mod(t, t, d, v);
    if ((un >> bit) & 1u) {
      t += t;  // below 2d < 2^54
      if (t >= d) t -= d;
    }
  }
  return mul_mod(m, t, d, v);
}

}  // namespace vesk
