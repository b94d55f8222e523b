/*
 * Reduces a finite double by multiples of pi/2 to a count n and a remainder in two parts, y0 plus
 * a small correction y1. model_reduce chooses by the high word of |x|: up to 0x413921FB
 * reduce_medium subtracts n*pi/2 using constants of growing precision, and above it x is cut into
 * 24-bit pieces that reduce_large multiplies by stored bits of 2/pi. init_reduction_model has to
 * run first, since it fills the global tables both paths read; it then checks the model bit for
 * bit against listed results.
 */
#include "reduction_model.h"

#include <mpfr.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "bits.h"

namespace vesk_campaign {

namespace {

using vesk_test::bits;
using vesk_test::val;
uint32_t hi(double x) { return static_cast<uint32_t>(bits(x) >> 32); }
double words(uint32_t h, uint32_t l) { return val((static_cast<uint64_t>(h) << 32) | l); }

uint32_t g_half_pi_high[32];  // high word of the double nearest m*pi/2, m = 1..32
int32_t g_two_over_pi[66];    // 24-bit chunks of the fraction of 2/pi
double g_pio2_chunks[8];      // 24-bit chunks of pi/2 with their place values

// The parts without a t have at least 20 zero low bits, so their products with n up to 2^20 are
// exact. Each t constant is what is left of pi/2 after the parts up to its number.
constexpr double pio2_1 = std::bit_cast<double>(0x3FF921FB54400000ull);
constexpr double pio2_1t = std::bit_cast<double>(0x3DD0B4611A626331ull);
constexpr double pio2_2 = std::bit_cast<double>(0x3DD0B4611A600000ull);
constexpr double pio2_2t = std::bit_cast<double>(0x3BA3198A2E037073ull);
constexpr double pio2_3 = std::bit_cast<double>(0x3BA3198A2E000000ull);
constexpr double pio2_3t = std::bit_cast<double>(0x397B839A252049C1ull);
constexpr double invpio2 = std::bit_cast<double>(0x3FE45F306DC9C883ull);
constexpr double two24 = 16777216.0, twon24 = 1.0 / 16777216.0;

// The multi-precision reduction of x[0] 2^e0 + x[1] 2^(e0-24) + x[2] 2^(e0-48):
// returns N & 7 and the remainder (five partial products first, five chunks
// of pi/2, more chunks of 2/pi while the leading fraction cancels).
int32_t reduce_large(const double* x, double* y, int32_t e0, int32_t nx) {
  constexpr int32_t jk = 4, jp = 4;
  const int32_t jx = nx - 1;
  int32_t jv, q0;
  if (e0 < -20) {
    jv = 0;
    q0 = e0 - 24;
  } else {
    // Skips the chunks of 2/pi whose products weigh at least 2^(q0+24), which are multiples of 8
    // and cannot change N & 7. This keeps q0 at 2 or below: e0 = 1000 gives jv = 41 and q0 = -8.
    jv = (e0 - 3) / 24;
    q0 = e0 - 24 * (jv + 1);
  }
  double f[20], q[20], fq[20];
  int32_t iq[20];
  for (int32_t i = 0; i <= jx + jk; ++i) {
    const int32_t j = jv - jx + i;
    f[i] = j < 0 ? 0.0 : static_cast<double>(g_two_over_pi[j]);
  }
  // q[i] collects the products of equal weight 2^(q0-24i). Each product is below 2^48 and there
  // are at most three, so the sums are exact.
  for (int32_t i = 0; i <= jk; ++i) {
    double fw = 0.0;
    for (int32_t j = 0; j <= jx; ++j) fw = fw + (x[j] * f[jx + i - j]);
    q[i] = fw;
  }
  int32_t jz = jk, n, ih;
  double z;
  for (;;) {
    z = q[jz];
    // Carries from the smallest sum upwards, leaving 24-bit integers in iq with the least
    // significant first; z ends as the leading part.
    for (int32_t i = 0, j = jz; j > 0; ++i, --j) {
      const double fw = static_cast<double>(static_cast<int32_t>(twon24 * z));
      iq[i] = static_cast<int32_t>(z - (two24 * fw));
      z = q[j - 1] + fw;
    }
    z = std::ldexp(z, q0);  // correctly rounded, like the library's scaling
    z = z - (8.0 * std::floor(z * 0.125));
    n = static_cast<int32_t>(z);
    z = z - static_cast<double>(n);
    ih = 0;
    // With q0 of 1 or 2 the top chunk still holds q0 integer bits, which move into n. In each
    // branch ih becomes nonzero when the remaining fraction is at least one half.
    if (q0 > 0) {
      const int32_t i = iq[jz - 1] >> (24 - q0);
      n += i;
      iq[jz - 1] -= i << (24 - q0);
      ih = iq[jz - 1] >> (23 - q0);
    } else if (q0 == 0) {
      ih = iq[jz - 1] >> 23;
    } else if (z >= 0.5) {
      ih = 2;
    }
    // Rounds n up and replaces the fraction by 1 minus itself, so the remainder stays within pi/4
    // in size. The lowest nonzero chunk is taken from 2^24 and those above it from 2^24-1; the
    // masks then clear the integer bits this sets again.
    if (ih > 0) {
      n += 1;
      int32_t carry = 0;
      for (int32_t i = 0; i < jz; ++i) {
        const int32_t j = iq[i];
        if (carry == 0) {
          if (j != 0) {
            carry = 1;
            iq[i] = 0x1000000 - j;
          }
        } else {
          iq[i] = 0xFFFFFF - j;
        }
      }
      if (q0 == 1) iq[jz - 1] &= 0x7FFFFF;
      if (q0 == 2) iq[jz - 1] &= 0x3FFFFF;
      if (ih == 2) {
        z = 1.0 - z;
        if (carry != 0) z = z - std::ldexp(1.0, q0);
      }
    }
    if (z != 0.0) break;
    // A zero z means the leading bits cancelled. On the first pass jz equals jk, so this loop is
    // empty and more chunks are always added; k grows with the number of zero chunks at the top,
    // and the whole carry pass is then repeated.
    int32_t j = 0;
    for (int32_t i = jz - 1; i >= jk; --i) j |= iq[i];
    if (j != 0) break;
    const int32_t k = iq[3] != 0 ? 1 : iq[2] != 0 ? 2 : iq[1] != 0 ? 3 : 4;
    for (int32_t i = jz + 1; i <= jz + k; ++i) {
      f[jx + i] = static_cast<double>(g_two_over_pi[jv + i]);
      double fw = 0.0;
      for (int32_t jj = 0; jj <= jx; ++jj) fw = fw + (x[jj] * f[jx + i - jj]);
      q[i] = fw;
    }
    jz += k;
  }
  // Drops zero chunks from the top, lowering q0 by 24 for each. The search ends because the loop
  // above only exits with z zero when some chunk is nonzero.
  if (z == 0.0) {
    jz -= 1;
    q0 -= 24;
    while (iq[jz] == 0) {
      jz -= 1;
      q0 -= 24;
    }
  } else {
    z = std::ldexp(z, -q0);
    if (z >= two24) {
      const double fw = static_cast<double>(static_cast<int32_t>(twon24 * z));
      iq[jz] = static_cast<int32_t>(z - (two24 * fw));
      jz += 1;
      q0 += 24;
      iq[jz] = static_cast<int32_t>(fw);
    } else {
      iq[jz] = static_cast<int32_t>(z);
    }
  }
  double fw = std::ldexp(1.0, q0);
  for (int32_t i = jz; i >= 0; --i) {
    q[i] = fw * static_cast<double>(iq[i]);
    fw = fw * twon24;
  }
  // Multiplies the fraction by pi/2, grouping products of equal weight so that fq[0] is the
  // largest term.
  for (int32_t i = jz; i >= 0; --i) {
    fw = 0.0;
    for (int32_t k = 0; k <= jp && k <= jz - i; ++k) fw = fw + (g_pio2_chunks[k] * q[i + k]);
    fq[jz - i] = fw;
  }
  fw = 0.0;
  // Adds the smallest terms first to limit rounding; y[1] then recovers what rounding to y[0]
  // lost. Both change sign if the fraction was complemented.
  for (int32_t i = jz; i >= 0; --i) fw = fw + fq[i];
  const double s = fw;
  y[0] = ih == 0 ? s : -s;
  fw = fq[0] - s;
  for (int32_t i = 1; i <= jz; ++i) fw = fw + fq[i];
  y[1] = ih == 0 ? fw : -fw;
  return n & 7;
}

// There is no branch for small arguments: the first path returns 1 or -1 even below pi/4, so
// callers must handle those themselves.
int32_t reduce_medium(double x, double* y0, double* y1) {
  const uint32_t hx = hi(x), ix = hx & 0x7FFFFFFF;
  const bool neg = (hx >> 31) != 0;
  if (ix <= 0x4002D97B) {  // one subtraction of pi/2 in two or three parts
    const double s = neg ? -1.0 : 1.0;
    double z = x - s * pio2_1;
    // When x shares its high word with pi/2 the subtraction cancels many bits, so a second part of
    // pi/2 is needed.
    if (ix != 0x3FF921FB) {
      *y0 = z - s * pio2_1t;
      *y1 = (z - *y0) - s * pio2_1t;
    } else {
      z = z - s * pio2_2;
      *y0 = z - s * pio2_2t;
      *y1 = (z - *y0) - s * pio2_2t;
    }
    return neg ? -1 : 1;
  }
  const double t0 = std::fabs(x);
  // Rounds to the nearest multiple: for x = -10, 6.37 + 0.5 truncates to 6, the remainder is about
  // 0.575, and the sign step at the end gives n = -6 and y0 = -0.575.
  const int32_t n = static_cast<int32_t>((t0 * invpio2) + 0.5);
  const double fn = n;
  double r = t0 - (fn * pio2_1);
  double w = fn * pio2_1t;
  *y0 = r - w;
  // One step is enough when n is below 32 and x is not near a multiple of pi/2. Otherwise the drop
  // in exponent from x to y0 counts the cancelled bits, and more than 16, then more than 49, calls
  // for the next part.
  if (!(n < 32 && ix != g_half_pi_high[n - 1])) {
    const int32_t j = static_cast<int32_t>(ix >> 20);
    int32_t i = j - static_cast<int32_t>((hi(*y0) >> 20) & 0x7FF);
    if (i > 16) {
      double t = r;
      w = fn * pio2_2;
      r = t - w;
      // (t - r) - w is the rounding error of the subtraction, folded into the tail so that it is
      // not lost.
      w = (fn * pio2_2t) - ((t - r) - w);
      *y0 = r - w;
      i = j - static_cast<int32_t>((hi(*y0) >> 20) & 0x7FF);
      if (i > 49) {
        t = r;
        w = fn * pio2_3;
        r = t - w;
        w = (fn * pio2_3t) - ((t - r) - w);
        *y0 = r - w;
      }
    }
  }
  *y1 = (r - *y0) - w;
  if (neg) {
    *y0 = -*y0;
    *y1 = -*y1;
    return -n;
  }
  return n;
}

}  // namespace

int32_t model_reduce(double x, double* y0, double* y1) {
  const uint32_t ix = hi(x) & 0x7FFFFFFF;
  if (ix <= 0x413921FB) return reduce_medium(x, y0, y1);
  const int32_t e0 = static_cast<int32_t>(ix >> 20) - 1046;
  // Rescales |x| into [2^23, 2^24). For 0x4158000000000000, e0 is -1 and z is 12582912, twice |x|;
  // the unsigned subtraction wraps correctly for negative e0.
  double z = words(ix - (static_cast<uint32_t>(e0) << 20), static_cast<uint32_t>(bits(x)));
  double tx[3];
  tx[0] = static_cast<double>(static_cast<int32_t>(z));
  z = (z - tx[0]) * two24;
  tx[1] = static_cast<double>(static_cast<int32_t>(z));
  z = (z - tx[1]) * two24;
  tx[2] = z;
  // Trailing zero pieces are left out, since reduce_large takes nx as the number of pieces to
  // multiply.
  const int32_t nx = tx[2] != 0.0 ? 3 : tx[1] != 0.0 ? 2 : 1;
  double y[2];
  const int32_t n = reduce_large(tx, y, e0, nx);
  if ((hi(x) >> 31) != 0) {
    *y0 = -y[0];
    *y1 = -y[1];
    // Negating keeps the quadrant right in two's complement: -3 & 3 is 1.
    return -n;
  }
  *y0 = y[0];
  *y1 = y[1];
  return n;
}

bool init_reduction_model() {
  mpfr_t p, t;
  // The 66 chunks of 2/pi use up 1584 bits, so 2000 bits leave a margin.
  mpfr_init2(p, 2000);
  mpfr_init2(t, 2000);
  mpfr_const_pi(p, MPFR_RNDN);
  for (int m = 1; m <= 32; ++m) {
    mpfr_mul_ui(t, p, static_cast<unsigned long>(m), MPFR_RNDN);
    mpfr_div_2ui(t, t, 1, MPFR_RNDN);
    g_half_pi_high[m - 1] = hi(mpfr_get_d(t, MPFR_RNDN));
  }
  mpfr_ui_div(t, 2, p, MPFR_RNDN);  // 2/pi; its fraction in 24-bit chunks
  for (int i = 0; i < 66; ++i) {
    mpfr_mul_2ui(t, t, 24, MPFR_RNDN);
    // Truncation takes exactly the next 24 bits, and the subtraction leaves the fraction for the
    // next round.
    const unsigned long c = mpfr_get_ui(t, MPFR_RNDZ);
    g_two_over_pi[i] = static_cast<int32_t>(c);
    mpfr_sub_ui(t, t, c, MPFR_RNDN);
  }
  mpfr_div_2ui(t, p, 1, MPFR_RNDN);  // pi/2 in chunks of 24 bits from its leading bit
  for (int i = 0; i < 8; ++i) {
    // pi/2 lies between 1 and 2, so a shift of 23 already gives a full 24-bit first chunk.
    mpfr_mul_2ui(t, t, i == 0 ? 23 : 24, MPFR_RNDN);
    const unsigned long c = mpfr_get_ui(t, MPFR_RNDZ);
    g_pio2_chunks[i] = std::ldexp(static_cast<double>(c), -23 - 24 * i);
    mpfr_sub_ui(t, t, c, MPFR_RNDN);
  }
  mpfr_clear(p);
  mpfr_clear(t);

  struct Case {
    uint64_t x;
    int32_t n;
    uint64_t y0, y1;
  };
  const Case cases[] = {
      {0x3FE921FC00000000, 1, 0xBFE921FAA8885A31, 0x3C8CB3B399E00000},
      {0x3FF921FB54442D18, 1, 0xBC91A62633145C07, 0x391F1A0000000000},
      {0x400921FB54442D18, 2, 0xBCA1A62633145C07, 0x392F1976B7ED8FC0},
      {0xC024000000000000, -6, 0xBFE268380CCDE2DD, 0x3C83C9CA65000000},
      {0x412E848000000000, 636620, 0xBFD6E254D0F6B398, 0xBC7D69E1A79085C0},
      {0x41139C6FD67805A7, 204551, 0xBC8988EFE18FF83F, 0xB92662D942800000},
      {0x413921FBFFFFFFFF, 1048576, 0x3FE5777A5CD72CED, 0xBC698A2E03707300},
      {0x413921FC00000000, 0, 0x3FE5777A5CF72CED, 0xBC698A2E037076FC},
      {0x4480F0CF064DD592, 3, 0x3FE19EAB99633CD8, 0xBC6269E0FC06B508},
      {0x43B0000000000000, 3, 0xBFE2E591E34EE1CB, 0xBC7FF07CA2DDE68F},
      {0x7FEFFFFFFFFFFFFF, 2, 0xBF7453020FF06B39, 0xBC1AFAD10278554C},
      {0x7506AC5B262CA1FF, 5, 0x3C214AE72E6BA22F, 0xB8973F0853F8AB5F},
      {0x4158000000000000, 1, 0x3FDCCF6B35F78B91, 0x3C7192E7559DFFAD},
      {0x6E4EE5D5E9E729C4, 3, 0x3FE8D16E60470A40, 0x3C97A5D845201CFB},
  };
  bool ok = true;
  for (const Case& c : cases) {
    double y0, y1;
    const int32_t n = model_reduce(val(c.x), &y0, &y1);
    // The large path returns n only modulo 8, so positive inputs above the threshold are compared
    // on three bits.
    const bool same = (c.x >> 32) > 0x413921FB && (c.x >> 32) < 0x80000000 ? (n & 7) == (c.n & 7) : n == c.n;
    if (!same || bits(y0) != c.y0 || bits(y1) != c.y1) {
      std::fprintf(stderr,
                   "reduction model: 0x%016" PRIX64 " gives %d (0x%016" PRIX64 ", 0x%016" PRIX64
                   "), documented %d (0x%016" PRIX64 ", 0x%016" PRIX64 ")\n",
                   c.x, n, bits(y0), bits(y1), c.n, c.y0, c.y1);
      ok = false;
    }
  }
  return ok;
}

}  // namespace vesk_campaign
