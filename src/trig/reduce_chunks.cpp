// The multi-precision reduction of huge arguments by pi/2, on 24-bit chunks
// (see reduce_large.h).
#include "common/words.h"
#include "trig/reduce_large.h"
#include "trig/trig.h"

namespace vesk {

namespace {

// One partial product: the sum over j of x[j] f[jx + i - j], exact.  It starts
// from 0.0 + the first product, which is that product: no product here is
// negative, so none is -0.
inline double partial_product(const double* x, const double* f, int32_t jx, int32_t i) {
  double fw = x[0] * f[jx + i];
  for (int32_t j = 1; j <= jx; ++j) fw = fw + (x[j] * f[jx + i - j]);
  return fw;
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

// The routine on the chunks of ax (see reduce_large.h), inlined here.
[[gnu::noinline, gnu::flatten]] int32_t reduce_by_chunks(uint64_t m, int32_t e0, double* y) {
  double tx[3];
  tx[0] = static_cast<double>(static_cast<int64_t>(m >> 29));
  tx[1] = static_cast<double>(static_cast<int64_t>((m >> 5) & 0xFFFFFF));
  tx[2] = static_cast<double>(static_cast<int64_t>((m & 31) << 19));
  const int32_t nx = (tx[2] != 0.0) ? 3 : (tx[1] != 0.0) ? 2 : 1;
  return scalar_ReduceHalfPiLarge(tx, y, e0, nx);
}

}  // namespace vesk
