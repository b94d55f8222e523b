// Word access for binary64 values: the vocabulary every routine uses.
//
// The high word is the upper 32 bits read as a signed integer (so a value with
// its sign bit set has a negative high word); the low word is the lower 32 bits,
// unsigned.  Values are read and built only through their bit patterns, never
// through memory, so byte order never matters and nothing here is undefined.
//
// Each operation has two forms chosen by the compiler's own macros: on x86-64
// the bit operations run on the SSE2 register that holds the value (no round
// trip through a general register), elsewhere they are plain operations on the
// std::bit_cast words.  Both give the same bits; nothing else in the tree
// knows which it got.
#pragma once

#if defined(__x86_64__)
#define VESK_WORDS_SSE2 1
#include <emmintrin.h>
#else
#define VESK_WORDS_SSE2 0
#endif

#include <bit>
#include <cstdint>
#include <type_traits>

namespace vesk {

constexpr uint64_t to_bits(double x) { return std::bit_cast<uint64_t>(x); }
constexpr double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

constexpr int32_t high_word(double x) {
  return static_cast<int32_t>(static_cast<uint32_t>(to_bits(x) >> 32));
}
constexpr uint32_t low_word(double x) { return static_cast<uint32_t>(to_bits(x)); }

// The value whose bit pattern is (hi << 32) | lo.
constexpr double from_words(uint32_t hi, uint32_t lo) {
  return from_bits((static_cast<uint64_t>(hi) << 32) | lo);
}
constexpr double with_high_word(double x, uint32_t hi) { return from_words(hi, low_word(x)); }
// x with its sign and exponent bits replaced by the top 12 bits of hi, whose
// low 20 bits are zero: from_words(hi | (high_word(x) & 0x000FFFFF),
// low_word(x)).  At run time a mask and an OR in the vector register that
// holds x, so x never travels to an integer register and back.
constexpr double with_sign_and_exponent(double x, uint32_t hi) {
  constexpr uint64_t fraction = 0x000FFFFFFFFFFFFFu;
  const uint64_t top = static_cast<uint64_t>(hi) << 32;
  if (std::is_constant_evaluated()) return from_bits((to_bits(x) & fraction) | top);
#if VESK_WORDS_SSE2
  const __m128i kept = _mm_and_si128(_mm_castpd_si128(_mm_set_sd(x)), _mm_set_epi64x(0, static_cast<int64_t>(fraction)));
  return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_or_si128(kept, _mm_cvtsi64_si128(static_cast<int64_t>(top)))));
#else
  return from_bits((to_bits(x) & fraction) | top);
#endif
}
// The value whose high word is high_word(x) + add, modulo 2^32, and whose low
// word is that of x: one 64-bit addition, since no carry crosses into the low
// word.  At run time the addition is done in the vector register that holds x,
// so x never travels to an integer register and back.
constexpr double add_to_high_word(double x, uint32_t add) {
  const uint64_t a = static_cast<uint64_t>(add) << 32;
  if (std::is_constant_evaluated()) return from_bits(to_bits(x) + a);
#if VESK_WORDS_SSE2
  const __m128i sum = _mm_add_epi64(_mm_castpd_si128(_mm_set_sd(x)), _mm_cvtsi64_si128(static_cast<int64_t>(a)));
  return _mm_cvtsd_f64(_mm_castsi128_pd(sum));
#else
  return from_bits(to_bits(x) + a);
#endif
}

// Bit operations: they never touch a NaN's payload or quiet bit.
constexpr double clear_sign(double x) {
  constexpr uint64_t magnitude = 0x7FFFFFFFFFFFFFFFu;
  if (std::is_constant_evaluated()) return from_bits(to_bits(x) & magnitude);
#if VESK_WORDS_SSE2
  const __m128d mask = _mm_castsi128_pd(_mm_set_epi64x(0, static_cast<int64_t>(magnitude)));
  return _mm_cvtsd_f64(_mm_and_pd(mask, _mm_set_sd(x)));
#else
  return from_bits(to_bits(x) & magnitude);
#endif
}
constexpr double flip_sign(double x) { return from_bits(to_bits(x) ^ 0x8000000000000000u); }

// The magnitude of m with the sign bit of s: a bit operation, done in the
// vector registers at run time so that it costs no round trip.
constexpr double copy_sign(double m, double s) {
  constexpr uint64_t sign_bit = 0x8000000000000000u;
  if (std::is_constant_evaluated()) return from_bits((to_bits(m) & ~sign_bit) | (to_bits(s) & sign_bit));
#if VESK_WORDS_SSE2
  const __m128d mask = _mm_castsi128_pd(_mm_set_epi64x(0, static_cast<int64_t>(sign_bit)));
  return _mm_cvtsd_f64(_mm_or_pd(_mm_andnot_pd(mask, _mm_set_sd(m)), _mm_and_pd(mask, _mm_set_sd(s))));
#else
  return from_bits((to_bits(m) & ~sign_bit) | (to_bits(s) & sign_bit));
#endif
}

// x with its low word cleared, in the vector register where x already is: on
// the long dependency chains of power a round trip through a general register
// costs more than the operation itself.  One AND with the mask in memory on
// that very register (the intrinsics first copy x into a cleared register).
alignas(16) inline constexpr uint64_t kHighWordMask[2] = {0xFFFFFFFF00000000u, 0};
constexpr double clear_low_word(double x) {
  if (std::is_constant_evaluated()) return from_bits(to_bits(x) & 0xFFFFFFFF00000000u);
#if VESK_WORDS_SSE2
  double r = x;
  __asm__("andpd %1, %0" : "+x"(r) : "m"(kHighWordMask));
  return r;
#else
  return from_bits(to_bits(x) & kHighWordMask[0]);
#endif
}

// v when a < b (an IEEE comparison, false with a NaN), +0.0 otherwise: the
// comparison's all-ones or all-zeros mask applied to v's bits, with no branch.
inline double select_if_less(double a, double b, double v) {
#if VESK_WORDS_SSE2
  return _mm_cvtsd_f64(_mm_and_pd(_mm_cmplt_sd(_mm_set_sd(a), _mm_set_sd(b)), _mm_set_sd(v)));
#else
  const uint64_t all = a < b ? ~uint64_t{0} : 0;
  return from_bits(to_bits(v) & all);
#endif
}

// The sign of x as a mask to apply later by flip_by: the sign bit alone, kept
// where x is (a vector register on x86-64).
#if VESK_WORDS_SSE2
using SignMask = __m128d;
inline SignMask sign_mask_from_bits(uint64_t m) {
  return _mm_castsi128_pd(_mm_cvtsi64_si128(static_cast<int64_t>(m)));
}
inline SignMask sign_of(double x) { return _mm_and_pd(_mm_set_sd(x), sign_mask_from_bits(0x8000000000000000u)); }
// v with its sign bit flipped where the mask has it set: no arithmetic, so a
// NaN keeps its payload.
inline double flip_by(double v, SignMask m) { return _mm_cvtsd_f64(_mm_xor_pd(_mm_set_sd(v), m)); }
#else
using SignMask = uint64_t;
inline SignMask sign_mask_from_bits(uint64_t m) { return m; }
inline SignMask sign_of(double x) { return to_bits(x) & 0x8000000000000000u; }
inline double flip_by(double v, SignMask m) { return from_bits(to_bits(v) ^ m); }
#endif
// v with its sign bit flipped when bit 31 of w is set: the mask is made from
// an integer (a quadrant, a high word) and applied where v is, so v does not
// travel through an integer register.
inline double flip_sign_if_bit31(double v, uint32_t w) {
  return flip_by(v, sign_mask_from_bits(static_cast<uint64_t>(w & 0x80000000u) << 32));
}

// The truncation toward zero of v (|v| < 2^31) as a 32-bit integer, and that
// integer as a binary64 (exact).  On x86-64 one conversion each way in the
// vector register; the integer comes out only where it is wanted.
struct Truncated32 {
  int32_t i;
  double d;
};
inline Truncated32 truncate_to_int32(double v) {
#if VESK_WORDS_SSE2
  const __m128i ki = _mm_cvttpd_epi32(_mm_set_sd(v));
  return {_mm_cvtsi128_si32(ki), _mm_cvtsd_f64(_mm_cvtepi32_pd(ki))};
#else
  const int32_t i = static_cast<int32_t>(v);
  return {i, static_cast<double>(i)};
#endif
}

// The result of every invalid operation, whatever NaN came in.
inline constexpr double kDefaultNaN = from_bits(0xFFF8000000000000u);
inline constexpr double kPosInf = from_bits(0x7FF0000000000000u);
inline constexpr double kNegInf = from_bits(0xFFF0000000000000u);

// +0.0 when a < b (an IEEE comparison, false with a NaN), v otherwise: the
// comparison's mask cleared from v's bits, with no branch.  On x86-64 the two
// instructions on the registers where a and v are (the intrinsics first copy
// each operand into a cleared register); only the low lane is read.
inline double clear_if_less(double a, double b, double v) {
#if VESK_WORDS_SSE2
  double m = a;
  __asm__("cmpltsd %1, %0" : "+x"(m) : "xm"(b));
  __asm__("andnpd %1, %0" : "+x"(m) : "x"(v));
  return m;
#else
  return from_bits(to_bits(v) & (uint64_t{0} - static_cast<uint64_t>(!(a < b))));
#endif
}

}  // namespace vesk
