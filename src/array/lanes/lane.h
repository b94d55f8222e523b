// Lanes of binary64 values: the word vocabulary of src/common/words.h, one
// value per lane.
//
// A lane vector D holds N binary64 values (N = 2 for SSE2 and the portable
// form, 4 for AVX2) as a GCC/Clang vector extension, so +, -, *, / act lane by
// lane with the same rounding as the scalar operations: compiled with
// -ffp-contract=off, a kernel written over D performs in every lane exactly the
// operations the scalar routine performs.  Comparisons of two D give an I whose
// lanes are all ones (true) or zero; that mask replaces the scalar branch.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/value.h"
#include "common/words.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vesk::lanes {

template <int N>
struct Lanes {
  typedef double D __attribute__((vector_size(8 * N)));
  typedef int64_t I __attribute__((vector_size(8 * N)));
  typedef uint64_t U __attribute__((vector_size(8 * N)));
};

// The lane count and the integer vectors that go with a lane vector D.
template <class D>
struct LaneTraits {
  static constexpr int n = sizeof(D) / sizeof(double);
  using I = typename Lanes<n>::I;
  using U = typename Lanes<n>::U;
};
template <class D> using I_of = typename LaneTraits<D>::I;
template <class D> using U_of = typename LaneTraits<D>::U;
template <class D> inline constexpr int lane_count = LaneTraits<D>::n;

// The same 64 bits per lane, read as unsigned or signed.
template <class D> inline U_of<D> as_unsigned(I_of<D> v) { return __builtin_convertvector(v, U_of<D>); }
template <class D> inline I_of<D> as_signed(U_of<D> v) { return __builtin_convertvector(v, I_of<D>); }

// Every read and write of the caller's arrays, a lane vector or one double
// (D = double) at a time: a memcpy of the address as untyped bytes, since an
// array may start at any byte address (vesk_array.h).  Given a double*, Clang
// would take the address as 8-byte aligned; given a void*, nothing.  Each is
// one unaligned move (movsd, movupd, vmovupd).
template <class D> inline D load(const double* p) {
  D v;
  std::memcpy(&v, static_cast<const void*>(p), sizeof v);
  return v;
}
template <class D> inline void store(double* p, D v) { std::memcpy(static_cast<void*>(p), &v, sizeof v); }

// Every lane holding v (bit for bit: a splat of -0.0 or of a NaN keeps its bits).
template <class D> inline D splat(double v) {
  D r;
  for (int i = 0; i < lane_count<D>; ++i) r[i] = v;
  return r;
}
template <class D> inline D splat_bits(uint64_t b) { return splat<D>(__builtin_bit_cast(double, b)); }

template <class D> inline U_of<D> bits(D x) { return __builtin_bit_cast(U_of<D>, x); }
template <class D> inline D from_bits(U_of<D> u) { return __builtin_bit_cast(D, u); }

// |hx| (the high word with the sign bit cleared), and the low word, each as a
// non-negative 64-bit lane; comparisons on them are the scalar code's signed
// 32-bit comparisons of |hx| and unsigned comparisons of lx.
template <class D> inline I_of<D> abs_high_word(D x) {
  return as_signed<D>((bits(x) >> 32) & 0x7FFFFFFFu);
}
template <class D> inline I_of<D> low_word(D x) { return as_signed<D>(bits(x) & 0xFFFFFFFFu); }
// v with its sign bit flipped in the lanes where sign_bits has it set (words.h's
// flip_by): no arithmetic, so a NaN keeps its payload.
template <class D> inline D flip_by(D v, U_of<D> sign_bits) { return from_bits<D>(bits(v) ^ sign_bits); }
// Lanes whose sign bit is set (all ones) or clear (zero).  SSE2 has no 64-bit
// comparison: there the high word's sign is spread over its 32 bits by an
// arithmetic shift and copied to the low word.
template <class D> inline I_of<D> sign_mask(D x) {
#if defined(__SSE2__) && !defined(__SSE4_2__)
  if constexpr (sizeof(D) == 16) {
    typedef int32_t W __attribute__((vector_size(16)));
    const W w = __builtin_bit_cast(W, x) >> 31;
    return __builtin_bit_cast(I_of<D>, __builtin_shufflevector(w, w, 1, 1, 3, 3));
  }
#endif
  return as_signed<D>(bits(x)) < 0;
}
// The value whose high word is hi (its low 32 bits) and whose low word is lo.
template <class D> inline D from_words(I_of<D> hi, I_of<D> lo) {
  const U_of<D> h = as_unsigned<D>(hi) << 32;
  return from_bits<D>(h | (as_unsigned<D>(lo) & 0xFFFFFFFFu));
}
// The doubles whose high word is h (a non-negative high word) and whose low
// word is zero, in every lane: |x| < high_word_bound(h) exactly when the high
// word of |x| is below h (a NaN fails the comparison), the scalar code's test
// of a high word made on the value.
template <class D> inline D high_word_bound(int32_t h) {
  return splat_bits<D>(static_cast<uint64_t>(static_cast<uint32_t>(h)) << 32);
}

// Masks: lanes all ones (true) or zero, as every comparison gives and as
// &, |, ~ (or both and either below) of such masks keep, signed (I) or
// unsigned (U).  One family for each operation on them: select (value.h, on
// blend below) chooses, any_lane and lane_signs test, both and either combine
// signed masks.  Choosing and testing read only each lane's sign bit where
// there is an instruction for that (blendvpd, movmskpd), and every bit
// elsewhere: on such masks the two give the same values.

// Before an array of one goes to the scalar code (compiled without VEX) at
// a level with AVX: the upper halves of the vector registers cleared, which
// a caller's AVX code may have left set; with them set, this processor runs
// the scalar code's SSE instructions several times slower (exp of one
// element: 71 ns in place of 24 in the benchmark's environment table).
inline void before_scalar_code() {
#if defined(__AVX__)
  __builtin_ia32_vzeroupper();
#endif
}

// The integer k as a binary64, exact for |k| <= 2^51: k added to the low bits
// of 1.5 * 2^52, then 1.5 * 2^52 subtracted (both steps exact).
template <class D> inline D to_double(I_of<D> k) {
  constexpr uint64_t magic = 0x4338000000000000u;  // 1.5 * 2^52
  return from_bits<D>(as_unsigned<D>(k) + magic) - splat_bits<D>(magic);
}

// x truncated towards zero to an integer, as a binary64: for |x| < 2^31 the
// scalar code's conversion to int32_t and back, except that x in (-1, 0) may
// give -0 in place of +0.  Every other lane (|x| >= 2^31, an infinity, a NaN)
// gives some value and nothing undefined: AVX rounds the value itself, SSE2
// converts it to the integer 0x80000000 (-2^31), and a conversion without
// either takes 0 for those lanes first, since there a value out of the range
// of the integer is undefined.
template <class D> inline D trunc_to_integral(D x) {
#if defined(__AVX__)
  if constexpr (lane_count<D> == 4) {
    __m256d v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    D r;
    std::memcpy(&r, &v, sizeof r);
    return r;
  }
#endif
#if defined(__SSE2__)
  if constexpr (lane_count<D> == 2) {
    __m128d v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    D r;
    std::memcpy(&r, &v, sizeof r);
    return r;
  }
#endif
  const I_of<D> in_range = from_bits<D>(bits(x) & 0x7FFFFFFFFFFFFFFFu) < splat_bits<D>(0x41E0000000000000u);  // 2^31
  const U_of<D> kept = bits(x) & as_unsigned<D>(in_range);
  return to_double<D>(__builtin_convertvector(from_bits<D>(kept), I_of<D>));
}

}  // namespace vesk::lanes

// ---------------------------------------------------------------------------
// Signed masks combined.

namespace vesk::lanes {

// Masks (all ones or zero per lane) combined.  Through the unsigned lanes:
// GCC 12 rebuilds the signed AND of two comparisons lane by lane in scalar
// registers when SSE2 has no 64-bit comparison.
template <class D> inline I_of<D> both(I_of<D> a, I_of<D> b) {
  return as_signed<D>(as_unsigned<D>(a) & as_unsigned<D>(b));
}
template <class D> inline I_of<D> either(I_of<D> a, I_of<D> b) {
  return as_signed<D>(as_unsigned<D>(a) | as_unsigned<D>(b));
}

}  // namespace vesk::lanes

// ---------------------------------------------------------------------------
// Masks as unsigned lanes, blends and the lanes' sign bits: unsigned, so that
// SSE2, which has no 64-bit comparison, combines masks with plain bit
// operations (GCC 12 rebuilds a signed mask lane by lane in scalar registers
// there).

namespace vesk::lanes {

// The mask of a comparison (every lane all ones or zero) as unsigned lanes.
template <class D> inline U_of<D> mask_of(I_of<D> comparison) { return as_unsigned<D>(comparison); }

// mask ? a : b lane by lane, for a mask whose lanes are all ones or zero: the
// bits of a or b unchanged (blendvpd, by each lane's sign bit, where there is
// one, else AND, ANDN, OR).
template <class D>
inline D blend(U_of<D> mask, D a, D b) {
#if defined(__AVX__)
  if constexpr (sizeof(D) == 32) {
    __m256d va, vb, vm;
    std::memcpy(&va, &a, sizeof va);
    std::memcpy(&vb, &b, sizeof vb);
    std::memcpy(&vm, &mask, sizeof vm);
    const __m256d r = _mm256_blendv_pd(vb, va, vm);
    D out;
    std::memcpy(&out, &r, sizeof out);
    return out;
  }
#endif
#if defined(__SSE4_1__)
  if constexpr (sizeof(D) == 16) {
    __m128d va, vb, vm;
    std::memcpy(&va, &a, sizeof va);
    std::memcpy(&vb, &b, sizeof vb);
    std::memcpy(&vm, &mask, sizeof vm);
    const __m128d r = _mm_blendv_pd(vb, va, vm);
    D out;
    std::memcpy(&out, &r, sizeof out);
    return out;
  }
#endif
  return from_bits<D>((bits(a) & mask) | (bits(b) & ~mask));
}

// sign_bits' sign bit set ? a : b lane by lane, for sign_bits with no other
// bit set: blendvpd reads only the sign bit of each lane, so it takes
// sign_bits itself where there is one; elsewhere the mask is the binary64
// comparison +-1 < 0, the sign bit joined to the bits of one.
template <class D>
inline D blend_by_sign(U_of<D> sign_bits, D a, D b) {
#if defined(__AVX__)
  if constexpr (sizeof(D) == 32) return blend<D>(sign_bits, a, b);
#endif
#if defined(__SSE4_1__)
  if constexpr (sizeof(D) == 16) return blend<D>(sign_bits, a, b);
#endif
  const D plus_minus_one = from_bits<D>(sign_bits | bits(splat<D>(1.0)));
  return blend<D>(as_unsigned<D>(plus_minus_one < splat<D>(0.0)), a, b);
}

// Bit i the sign bit of lane i of mask, signed or unsigned (movmskpd where
// there is one): for a mask whose lanes are all ones or zero, bit i set where
// lane i is.
template <class U>
inline unsigned lane_signs(U mask) {
#if defined(__AVX__)
  if constexpr (sizeof(U) == 32) {
    __m256d m;
    std::memcpy(&m, &mask, sizeof m);
    return static_cast<unsigned>(_mm256_movemask_pd(m));
  }
#endif
#if defined(__SSE2__)
  if constexpr (sizeof(U) == 16) {
    __m128d m;
    std::memcpy(&m, &mask, sizeof m);
    return static_cast<unsigned>(_mm_movemask_pd(m));
  }
#endif
  unsigned r = 0;
  for (int i = 0; i < static_cast<int>(sizeof(U) / 8); ++i) r |= static_cast<unsigned>(static_cast<uint64_t>(mask[i]) >> 63) << i;
  return r;
}

}  // namespace vesk::lanes

// ---------------------------------------------------------------------------
// The lane side of common/value.h's vocabulary, for the cores written once
// over a double or a lane vector and for the lane drivers: a mask (all ones or
// zero per lane, a comparison's or one combined from comparisons, signed or
// unsigned) chooses by blend and is tested by its lanes' sign bits.  Defined
// in namespace vesk, where value.h declares them; the lane kernels in
// vesk::lanes name them through the declarations below.

namespace vesk {

template <class V, class M> inline V select(M mask, V a, V b) {
  return lanes::blend<V>(lanes::as_unsigned<V>(lanes::I_of<V>(mask)), a, b);
}
template <class V, class M> inline V select_rarely(M mask, V a, V b) { return select(mask, a, b); }
template <class M> inline bool any_lane(M mask) { return lanes::lane_signs(mask) != 0; }
template <class V> inline V magnitude(V x) { return lanes::from_bits<V>(lanes::bits(x) & 0x7FFFFFFFFFFFFFFFu); }
template <class V> inline V clear_low_word(V x) { return lanes::from_bits<V>(lanes::bits(x) & 0xFFFFFFFF00000000u); }
template <class V> inline V clear_if_less(V a, V b, V v) {
  return lanes::from_bits<V>(lanes::bits(v) & ~lanes::as_unsigned<V>(a < b));
}

}  // namespace vesk

namespace vesk::lanes {

using vesk::any_lane;
using vesk::clear_if_less;
using vesk::clear_low_word;
using vesk::magnitude;
using vesk::select;
using vesk::select_rarely;

}  // namespace vesk::lanes
