// Natural logarithm on lanes: the operations of vesk_scalar_Log, in its order,
// in every lane.
//
// The scalar routine's forms for k = 0 are its forms for k != 0 with dk = 0:
// dk ln2_hi and dk ln2_lo are then +0, a - +0 is a, and 0 - (a - f) is f - a
// for every a and f (a - f is -(f - a) exactly, and both are +0 when a = f).
// So one form serves each range: the series within 2^-20 of a power of two
// (computed only when a lane needs it), the hfsq form for 0x6147A <= m <=
// 0x6B851 and the other form elsewhere, chosen by masks.  Rare lanes: zeros,
// the sign bit set, subnormals, +inf and NaNs.
#pragma once

#include "array/lanes/exp.h"
#include "array/lanes/lane.h"
#include "explog/explog.h"

namespace vesk::lanes {

template <class D> [[gnu::always_inline]] inline unsigned log(D x, D* out) {
  using namespace explog_detail;
  using U = U_of<D>;
  // Positive, normal and finite: NaNs compare false.
  const auto plain = (x >= splat_bits<D>(0x0010000000000000u)) & (x <= splat_bits<D>(0x7FEFFFFFFFFFFFFFu));

  // The fraction field (m in its high 20 bits), and i = 1 when 1 + f >= sqrt(2),
  // i.e. when m + 0x95F64 carries into bit 20.
  const U b = bits(x);
  const U frac = b & 0x000FFFFFFFFFFFFFu;
  const U i = (frac + 0x00095F6400000000u) >> 52;
  // The high word m | ((i << 20) ^ 0x3FF00000): the sign and exponent of 1 or 1/2.
  const D xm = from_bits<D>(frac | (0x3FF0000000000000u - (i << 52)));
  const D f = xm - splat<D>(1.0);  // exact
  // k = (hx >> 20) - 1023 + i, as a binary64 through the low bits of 1.5 * 2^52.
  const D dk = from_bits<D>((b >> 52) + i + (0x4338000000000000u - 1023)) - splat_bits<D>(0x4338000000000000u);
  const D dk_hi = dk * splat<D>(ln2_hi);
  const D dk_lo = dk * splat<D>(ln2_lo);

  const D s = f / (splat<D>(2.0) + f);
  const D z = s * s;
  const D w = z * z;
  const D t1 = w * (splat<D>(Lg2) + w * (splat<D>(Lg4) + w * splat<D>(Lg6)));
  const D t2 = z * (splat<D>(Lg1) + w * (splat<D>(Lg3) + w * (splat<D>(Lg5) + w * splat<D>(Lg7))));
  const D R = t2 + t1;
  const D hfsq = (splat<D>(0.5) * f) * f;
  const D with_hfsq = dk_hi - ((hfsq - ((s * (hfsq + R)) + dk_lo)) - f);
  const D without = dk_hi - (((s * (f - R)) - dk_lo) - f);
  // 0x6147A <= m <= 0x6B851.
  // (The fields are below 2^52: signed comparisons serve.)
  const I_of<D> m = as_signed<D>(frac);
  const I_of<D> in_hfsq_range = high_half_greater<D>(m, 0x61479) & high_half_less<D>(m, 0x6B852);
  D y = blend<D>(mask_of<D>(in_hfsq_range), with_hfsq, without);

  // |f| <= 2^-20 (((2 + m) & 0xFFFFF) <= 2): f - f^2/2 + f^3/3 with no division.
  const I_of<D> m2 = (m + opaque_splat<I_of<D>>(0x0000000200000000)) & opaque_splat<I_of<D>>(0x000FFFFF00000000);
  const I_of<D> near_one = plain & high_half_less<D>(m2, 3);
  if (lane_signs(mask_of<D>(near_one)) != 0) [[unlikely]] {
    const D Rn = (splat<D>(0.5) - (splat<D>(third) * f)) * (f * f);
    y = blend<D>(mask_of<D>(near_one), dk_hi - ((Rn - dk_lo) - f), y);
  }
  *out = y;
  return lane_signs(mask_of<D>(plain)) ^ ((1u << lane_count<D>) - 1);
}

}  // namespace vesk::lanes
