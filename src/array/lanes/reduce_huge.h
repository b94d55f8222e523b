// The reduction by pi/2 of huge lanes (finite |x| >= 1647100) with the bits
// of the scalar export's (trig/reduce_large.h): the integer form's first
// pass, and the routine's second pass where the point falls inside the top
// chunk, carried out lane by lane.
//
// With ax = 2^e0 (m 2^-29), jv = (e0 - 3) / 24 and q0 = e0 - 24 (jv + 1), the
// first pass forms Q = sum over i <= 4 of q[i] 2^(24 (4 - i)), q[i] = sum over
// j of x[j] t[jv + i - j] (x the three 24-bit chunks of m, t the chunks of
// 2/pi, zero below index 0).  Every product of two chunks is below 2^48 and
// every q[i] below 2^50, so they are formed exactly in binary64, then carried
// into 24-bit chunks c0 .. c3 (bits 0 .. 95 of Q) and Z (bits 96 up, modulo
// 2^64) in 64-bit lanes.
//
// q0 < 0: the fraction F is Q below bit 96 - q0, its top bit sets ih = 2, n is
// the next three bits plus ih / 2, and F or 2^(96 - q0) - F gives the chunks
// and frac (the bits of Z below -q0), all as the integer form has them.  The
// six chunks (frac split at 24 bits) are scaled from 2^(q0 + 24) down and
// summed as to_two_doubles does.
//
// The second pass: where q0 >= 0 (q0 = 0, 1, 2), the routine's first pass
// ends with no fraction bit above the four chunks, and where q0 < 0 it may
// end with a zero frac; then it redoes the product with one more chunk of
// 2/pi, q[5], when the first pass's last chunk (iq[3], the fraction flipped)
// is nonzero, with more otherwise.  That pass is Q' = 2^24 Q + q[5] with its
// point 24 bits further, at 120 - q0: the first case with q0 - 24 in place of
// q0, with a frac of 24 - q0 bits.  Below 2^24 (always at q0 >= 0) it is the
// routine's last chunk, and the routine's five chunks from 2^(q0 - 24) are
// these six from 2^q0 with a zero on top (see reduce_large.h); from 2^24 on
// its bits above 24 are the routine's top chunk at 2^q0, as here, unless they
// need 25 bits or more (frac >= 2^48), which the routine splits into a
// seventh chunk.  A zero last chunk of the first pass means a distance d1
// below T = 2^(q0 - 24) (q0 of the first pass) from the nearest integer; the
// second pass's fraction is the first's plus less than 2^(q0 - 68)
// (q[5] 2^(q0 - 120)), so its distance d2 is below 2 T (or below T where the
// first was flipped), and frac = floor(d2 / T) is at most 1.
//
// Lanes left to the scalar export: infinities and NaNs, frac = 0, frac = 1
// after a second pass (the routine's further recomputations are among
// these), and frac >= 2^48.
#pragma once

#include <cstdint>
#include <cstring>

#include "array/lanes/lane.h"
#include "trig/reduce_large.h"
#include "trig/two_over_pi.h"
#include "trig/trig.h"

namespace vesk::lanes {

namespace huge_detail {

constexpr uint64_t kChunk = 0xFFFFFF;

// Window w of 2/pi for jv = w: its chunks jv - 2 .. jv + 5 (zero below index
// 0), so that each lane reads its eight with whole-vector loads.
constexpr int kWindows = (1000 - 3) / 24 + 1;  // jv <= 41 for e0 <= 1000
struct Windows {
  uint64_t t[kWindows][8];
};
constexpr Windows windows() {
  constexpr int32_t chunks[] = {VESK_TWO_OVER_PI_CHUNKS};
  static_assert(kWindows - 1 + 5 < static_cast<int>(sizeof chunks / sizeof chunks[0]));
  Windows w{};
  for (int v = 0; v < kWindows; ++v)
    for (int s = 0; s < 8; ++s) w.t[v][s] = (v - 2 + s < 0) ? 0 : static_cast<uint32_t>(chunks[v - 2 + s]);
  return w;
}
constexpr Windows kTwoOverPiWindows = windows();

// jv = (e0 - 3) / 24 (0 for e0 < 3) from the biased exponent of a lane, in a
// general register, for the addresses of the loads: (e0 + 21) / 24 - 1 with
// e0 + 21 = biased exponent - 1025 in 18 .. 1021, where u / 24 is
// (u * 2731) >> 16.
constexpr uint64_t window_index(uint64_t biased) {
  const uint64_t q = ((biased - 1025) * 2731) >> 16;
  return (q == 0) ? 0 : q - 1;
}
constexpr bool window_index_is_jv() {
  for (int32_t e0 = -3; e0 <= 1000; ++e0)
    if (window_index(static_cast<uint64_t>(e0 + 1046)) != static_cast<uint64_t>((e0 - 3) / 24)) return false;
  return true;
}
static_assert(window_index_is_jv());

// t[s] = chunk jv - 2 + s of 2/pi in every lane, s = 0 .. 7: each lane's
// window (jv from its biased exponent) loaded whole, then transposed.
template <class D>
[[gnu::always_inline]] inline void window_chunks(U_of<D> biased, U_of<D>* t) {
  using U = U_of<D>;
  constexpr int N = lane_count<D>;
  const uint64_t* w[N];
  for (int j = 0; j < N; ++j) w[j] = kTwoOverPiWindows.t[window_index(biased[j])];
  for (int b = 0; b < 8; b += N) {
    U r[N];
    for (int j = 0; j < N; ++j) r[j] = bits(load<D>(reinterpret_cast<const double*>(w[j] + b)));
    if constexpr (N == 4) {
      const U t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6), t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
      const U t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6), t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
      t[b] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
      t[b + 1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
      t[b + 2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
      t[b + 3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    } else {
      static_assert(N == 2);
      t[b] = __builtin_shufflevector(r[0], r[1], 0, 2);
      t[b + 1] = __builtin_shufflevector(r[0], r[1], 1, 3);
    }
  }
}

// f on the bits of a and b as the vector type X of an intrinsic.
template <class X, class U, class F>
inline U on_bits_as(F f, U a, U b) {
  X va, vb;
  std::memcpy(&va, &a, sizeof va);
  std::memcpy(&vb, &b, sizeof vb);
  const X r = f(va, vb);
  U out;
  std::memcpy(&out, &r, sizeof out);
  return out;
}

// a b for lanes below 2^32 (the product below 2^64, exact): one unsigned
// 32 x 32 -> 64-bit multiplication per lane where there is one.
template <class U>
inline U product_of_chunks(U a, U b) {
#if defined(__AVX2__)
  if constexpr (sizeof(U) == 32) return on_bits_as<__m256i>([](__m256i x, __m256i y) { return _mm256_mul_epu32(x, y); }, a, b);
#endif
#if defined(__SSE2__)
  if constexpr (sizeof(U) == 16) return on_bits_as<__m128i>([](__m128i x, __m128i y) { return _mm_mul_epu32(x, y); }, a, b);
#endif
  return a * b;
}

// Q = sum over i of r[i] 2^(24 (4 - i)) (each r[i] below 2^51) in chunks:
// c[0 .. 3] the low 96 bits, z the rest modulo 2^64.
template <class U>
struct Chunks {
  U c[4];
  U z;
};
template <class U>
[[gnu::always_inline]] inline Chunks<U> carry(const U* r) {
  Chunks<U> out;
  U z = r[4];
  for (int i = 0; i < 4; ++i) {
    out.c[i] = z & kChunk;
    z = r[3 - i] + (z >> 24);
  }
  out.z = z;
  return out;
}

// The chunks c[0 .. 3] negated modulo 2^96 in the lanes where flip is all
// ones (top = flip & 1), kept where it is zero; returns the carry out of c[3]
// (1 where a negated lane's chunks were all zero).
template <class U>
[[gnu::always_inline]] inline U flip_chunks(U* c, U flip, U top) {
  U carry_in = top;
  for (int i = 0; i < 4; ++i) {
    const U g = (c[i] ^ (flip & kChunk)) + carry_in;
    c[i] = g & kChunk;
    carry_in = g >> 24;
  }
  return carry_in;
}

// The fraction of Q below its point at 96 - q0 (k = -q0 bits above the four
// chunks, 1 <= k <= 51): flipped where its top bit is set, with the integer
// bits above it.
template <class U>
struct Fraction {
  U c[4];
  U frac, top, integer;
};
template <class U, class I>
[[gnu::always_inline]] inline Fraction<U> fraction_at(const Chunks<U>& w, I q0_point) {
  Fraction<U> f;
  const U k = __builtin_convertvector(I{} - q0_point, U);
  const U k_mask = ((U{} + 1) << k) - 1;
  f.top = (w.z >> (k - 1)) & 1;
  const U flip = U{} - f.top;
  f.integer = w.z >> k;
  for (int i = 0; i < 4; ++i) f.c[i] = w.c[i];
  const U into_frac = flip_chunks(f.c, flip, f.top);
  f.frac = (((w.z & k_mask) ^ flip) + into_frac) & k_mask;
  return f;
}

// Integer lanes (each below 2^51) as binary64, and back (exact).
template <class D>
inline D as_double(U_of<D> k) {
  return to_double<D>(as_signed<D>(k));
}
template <class D>
inline U_of<D> as_integer(D v) {
  constexpr uint64_t magic = 0x4330000000000000u;  // 2^52: v + 2^52 is exact
  return bits(v + splat_bits<D>(magic)) - magic;
}

}  // namespace huge_detail

// The lanes of `lanes` (every other lane is kept): where ax is finite and the
// reduction applies, n (0 .. 7), y0 and y1 are written; the returned mask
// holds the lanes of `lanes` still to be done by the scalar export.
template <class D>
[[gnu::always_inline]] inline U_of<D> reduce_huge_lanes(D ax, U_of<D> lanes, U_of<D>& n, D& y0, D& y1) {
  using namespace huge_detail;
  using U = U_of<D>;
  const U finite = lanes & mask_of<D>(ax < splat_bits<D>(0x7FF0000000000000u));
  if (!any_lane(finite)) return lanes;
  // Lanes outside `finite` work on 2^30 (an index inside the table).
  const D a = select(finite, ax, splat<D>(1073741824.0));
  const U b = bits(a);

  // jv and q0 lane by lane: window_index's steps on the biased exponent
  // ((q - 1) >> 63 is 1 where q = 0).
  const U biased = b >> 52;
  const U jv_plus_one = product_of_chunks(biased - 1025, U{} + 2731) >> 16;
  const U jv = (jv_plus_one - 1) + ((jv_plus_one - 1) >> 63);
  const I_of<D> q0 = as_signed<D>(biased - 1046) - as_signed<D>((jv << 4) + (jv << 3) + 24);  // -27 .. 2

  U t[8];
  window_chunks<D>(biased, t);
  const U m = (b & 0x000FFFFFFFFFFFFFu) | 0x0010000000000000u;
  const U x0 = m >> 29, x1 = (m >> 5) & kChunk, x2 = (m & 31) << 19;
  U q[6];
  for (int i = 0; i < 6; ++i)
    q[i] = product_of_chunks(x0, t[i + 2]) + product_of_chunks(x1, t[i + 1]) + product_of_chunks(x2, t[i]);

  // The first pass everywhere; the second where q0 >= 0 or the first left a
  // zero frac.
  Chunks<U> w = carry(q);
  const U q0_nonnegative = mask_of<D>(to_double<D>(q0) >= splat<D>(0.0));
  I_of<D> q0_point = q0 - as_signed<D>(q0_nonnegative & 24);
  Fraction<U> f{};
  U second = finite & q0_nonnegative;
  if (lane_signs(second) != (1u << lane_count<D>) - 1) {
    f = fraction_at(w, q0_point);
    second = finite & (q0_nonnegative | mask_of<D>(as_double<D>(f.frac) == splat<D>(0.0)));
  }
  if (any_lane(second)) {
    // The second pass: Q' = 2^24 Q + q[5], its point at 120 - q0.
    Chunks<U> w2 = carry(q + 1);
    w2.z = w2.z + (q[0] << 24);
    for (int i = 0; i < 4; ++i) w.c[i] = select(second, w2.c[i], w.c[i]);
    w.z = select(second, w2.z, w.z);
    q0_point = q0 - as_signed<D>(second & 24);
    f = fraction_at(w, q0_point);
  }
  // Left to the scalar export: frac = 0, frac = 1 in the second lanes (which
  // covers their first pass's zero last chunk, see above), and frac of more
  // than 48 bits, the routine's seven chunks.
  const D fewest = select(second, splat<D>(2.0), splat<D>(1.0));
  const U declined = ~finite | mask_of<D>(as_double<D>(f.frac) < fewest) |
                     mask_of<D>(as_double<D>(f.frac) >= splat<D>(281474976710656.0));  // 2^48

  // The six chunks scaled from 2^(q0 + 24) down (q0 the point's), as
  // to_two_doubles forms them: q[i] = iq[i] 2^w, w = q0 + 24 - 24 (5 - i),
  // built exactly as (1.5 2^(52 + w) + iq[i] 2^w) - 1.5 2^(52 + w).
  const U iq[6] = {f.c[0], f.c[1], f.c[2], f.c[3], f.frac & kChunk, f.frac >> 24};
  const U magic_5 = (as_unsigned<D>(q0_point + (24 + 1075)) << 52) | 0x0008000000000000u;
  D qd[6];
  for (int i = 0; i < 6; ++i) {
    const U magic = magic_5 - (static_cast<uint64_t>(24 * (5 - i)) << 52);
    qd[i] = from_bits<D>(magic + iq[i]) - from_bits<D>(magic);
  }
  D head, tail;
  head_and_tail(qd, 5, head, tail);
  const U sign = f.top << 63;
  const U done = finite & ~declined;
  y0 = select(done, flip_by(head, sign), y0);
  y1 = select(done, flip_by(tail, sign), y1);
  n = select(done, (f.integer + f.top) & 7, n);
  return lanes & ~done;
}

}  // namespace vesk::lanes
