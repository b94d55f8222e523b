// Natural logarithm on lanes: vesk_scalar_Log's reduction and its core
// (explog/explog.h), in its order, in every lane.
//
// The scalar routine's forms for k = 0 are its forms for k != 0 with dk = 0:
// dk ln2_hi and dk ln2_lo are then +0, a - +0 is a, and 0 - (a - f) is f - a
// for every a and f (a - f is -(f - a) exactly, and both are +0 when a = f).
// So one form serves each range: the series within 2^-20 of a power of two
// (computed only when a lane needs it), the hfsq form for the fraction bits m
// from log_bounds::kHfsqFirst to kHfsqLast and the other form elsewhere,
// chosen by masks.  A lane outside the positive normal numbers sends its
// vector, out of line, to log_other: there the positive subnormals are scaled
// by 2^54 (exact) and go through the same path with 54 taken off k, as in the
// scalar code.  Rare lanes: zeros, the sign bit set, +inf and NaNs.
#pragma once

#include "array/lanes/exp.h"
#include "array/lanes/lane.h"
#include "explog/explog.h"

namespace vesk::lanes {

namespace explog_detail {

// log of x 2^-taken for x positive, normal and finite (plain: those lanes):
// taken is 0, or 54 in a lane of a subnormal scaled by 2^54.
template <class D> [[gnu::always_inline]] inline D log_normal(D x, I_of<D> plain, U_of<D> taken) {
  using namespace log_bounds;
  using U = U_of<D>;

  // The fraction field (m in its high 20 bits), and i = 1 when 1 + f >= sqrt(2),
  // i.e. when m + (0x100000 - kHalvedFrom) carries into bit 20.
  const U b = bits(x);
  const U frac = b & 0x000FFFFFFFFFFFFFu;
  const U i = (frac + (static_cast<uint64_t>(0x00100000 - kHalvedFrom) << 32)) >> 52;
  // The high word m | ((i << 20) ^ 0x3FF00000): the sign and exponent of 1 or 1/2.
  const D xm = from_bits<D>(frac | (0x3FF0000000000000u - (i << 52)));
  const D f = xm - splat<D>(1.0);  // exact
  // k = (hx >> 20) - 1023 + i, as a binary64 through the low bits of 1.5 * 2^52.
  const D dk = from_bits<D>(((b >> 52) + i + (0x4338000000000000u - 1023)) - taken) - splat_bits<D>(0x4338000000000000u);

  const LogSeries<D> l = log_series(f);
  const D with_hfsq = log_hfsq_form(f, dk, l);
  const D without = log_plain_form(f, dk, l);
  // kHfsqFirst <= m <= kHfsqLast.
  // (The fields are below 2^52: signed comparisons serve.)
  const I_of<D> m = as_signed<D>(frac);
  const I_of<D> in_hfsq_range = high_half_greater<D>(m, kHfsqFirst - 1) & high_half_less<D>(m, kHfsqLast + 1);
  D y = blend<D>(mask_of<D>(in_hfsq_range), with_hfsq, without);

  // |f| <= 2^-20 (((kNearOneBelow + m) & 0xFFFFF) <= kNearOneBelow).
  const I_of<D> m2 = (m + opaque_splat<I_of<D>>(static_cast<uint64_t>(kNearOneBelow) << 32)) &
                     opaque_splat<I_of<D>>(0x000FFFFF00000000);
  const I_of<D> near_one = plain & high_half_less<D>(m2, kNearOneBelow + 1);
  if (lane_signs(mask_of<D>(near_one)) != 0) [[unlikely]]
    y = blend<D>(mask_of<D>(near_one), log_near_one_form(f, dk, log_near_one_R(f)), y);
  return y;
}

// A vector with a lane outside the positive normal numbers: the positive
// subnormals scaled by 2^54 through log_normal with 54 taken off k.  A
// subnormal x is m 2^-1074 for its bits m, so x 2^54 is m 2^-1020, the
// integer m (from the low bits of 2^52 + m) times 2^-1020: exact, with no
// subnormal operand.  The other lanes (zeros, the sign bit set, +inf, NaNs)
// are left to the caller.
template <class D> [[gnu::noinline]] D log_other(D x) {
  const U_of<D> subnormal = mask_of<D>(x > splat<D>(0.0)) & mask_of<D>(x < splat_bits<D>(0x0010000000000000u));
  const U_of<D> normal = mask_of<D>(x >= splat_bits<D>(0x0010000000000000u)) &
                         mask_of<D>(x <= splat_bits<D>(0x7FEFFFFFFFFFFFFFu));
  const D two52 = splat<D>(4503599627370496.0);
  const D m = from_bits<D>(bits(x) | bits(two52)) - two52;
  const D v = blend<D>(subnormal, m * splat_bits<D>(0x0030000000000000u), x);  // 2^-1020
  return log_normal(v, as_signed<D>(normal | subnormal), subnormal & 54u);
}

}  // namespace explog_detail

template <class D> [[gnu::always_inline]] inline unsigned log(D x, D* out) {
  using namespace explog_detail;
  // Positive, normal and finite: NaNs compare false.
  const I_of<D> plain = (x >= splat_bits<D>(0x0010000000000000u)) & (x <= splat_bits<D>(0x7FEFFFFFFFFFFFFFu));
  *out = log_normal(x, plain, U_of<D>{});
  if (lane_signs(mask_of<D>(plain)) != (1u << lane_count<D>) - 1) [[unlikely]] {
    *out = log_other(x);
    return lane_signs(~mask_of<D>(x > splat<D>(0.0)) | mask_of<D>(x > splat_bits<D>(0x7FEFFFFFFFFFFFFFu)));
  }
  return 0;
}

}  // namespace vesk::lanes
