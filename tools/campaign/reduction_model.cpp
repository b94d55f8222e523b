#include "reduction_model.h"

#include <mpfr.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "bits.h"

namespace vesk_campaign {

namespace {

using vesk_test::bits;
using vesk_test::val;

// 2/pi and pi/2 to kConstantBits bits.  x 2/pi is rounded to kFractionBits
// bits after its binary point, and 2/pi errs there by at most
// x 2^-kConstantBits < 2^(1024 - kConstantBits): the fraction is right to
// 2^-319, and as no double comes nearer than 2^-62 to a multiple of pi/2, r
// keeps more than 250 correct bits.
constexpr mpfr_prec_t kConstantBits = 1500;
constexpr mpfr_prec_t kFractionBits = 320;
constexpr mpfr_prec_t kRemainderBits = 300;
mpfr_t g_two_over_pi, g_half_pi;
bool g_constants = false;

// Sets r (kRemainderBits bits) to |x| - N pi/2 for the integer N nearest
// |x| 2/pi; returns N mod 8.
int32_t remainder_of_magnitude(double ax, mpfr_t r) {
  const long e = std::max(0, std::ilogb(ax) + 1);
  mpfr_t p, k;
  mpfr_init2(p, e + kFractionBits);
  mpfr_init2(k, e + kFractionBits);
  mpfr_mul_d(p, g_two_over_pi, ax, MPFR_RNDN);
  mpfr_rint(k, p, MPFR_RNDN);
  int32_t n = 0;
  if (mpfr_zero_p(k)) {
    mpfr_set_d(r, ax, MPFR_RNDN);  // N = 0: the remainder is ax itself
  } else {
    mpfr_sub(p, p, k, MPFR_RNDN);  // the fraction, exact
    mpfr_mul(r, p, g_half_pi, MPFR_RNDN);
    mpfr_div_2ui(k, k, 3, MPFR_RNDN);  // N / 8: its fraction is (N mod 8) / 8, exactly
    mpfr_frac(k, k, MPFR_RNDN);
    mpfr_mul_2ui(k, k, 3, MPFR_RNDN);
    n = static_cast<int32_t>(mpfr_get_si(k, MPFR_RNDN));
  }
  mpfr_clear(p);
  mpfr_clear(k);
  return n;
}

// The remainder of x with x's sign, and N mod 8.
int32_t remainder_of(double x, mpfr_t r) {
  const int32_t n = remainder_of_magnitude(std::fabs(x), r);
  if (!std::signbit(x)) return n;
  mpfr_neg(r, r, MPFR_RNDN);
  return (8 - n) & 7;
}

// a - b rounded in the given direction, for an a of at most kRemainderBits + 64
// bits and a b near it or far below it.
double difference(const mpfr_t a, double b, mpfr_rnd_t rnd) {
  mpfr_t t;
  mpfr_init2(t, kRemainderBits + 64);
  mpfr_sub_d(t, a, b, MPFR_RNDN);  // exact for every b the model passes
  const double d = mpfr_get_d(t, rnd);
  mpfr_clear(t);
  return d;
}

}  // namespace

int32_t model_reduce(double x, double* y0, double* y1) {
  mpfr_t r;
  mpfr_init2(r, kRemainderBits);
  const int32_t n = remainder_of(x, r);
  *y0 = mpfr_get_d(r, MPFR_RNDN);
  *y1 = difference(r, *y0, MPFR_RNDN);
  mpfr_clear(r);
  return n;
}

double reduction_bound(double x) {
  const double ax = std::fabs(x), n = (ax * 0.6366197723675814) + 2.0;  // N, from above
  // Below 1647100 N pi/2 is subtracted in stages: pi/2 as a 33-bit head and a
  // 53-bit tail, within 2^-87 of it; a remainder of 1/2 or more from 2^16 on
  // has lost more than 16 bits to the first stage, and takes a second one,
  // with 33 more bits of pi/2 and a new tail.  Each stage's product by N errs
  // by at most an ulp of it, and the split of the remainder by less than
  // 2^-105.
  if (ax < 65536.0) return std::ldexp(n, -84);
  if (ax < 1647100.0) return std::ldexp(n, -116) + std::ldexp(1.0, -100);
  // From 1647100 on x 2/pi is formed with 2/pi cut at least 70 bits past the
  // unit of N (three 24-bit chunks of x, each short of less than 2^-70 of it),
  // and times pi/2 in chunks of 24 bits: an error below 2^-67.
  return std::ldexp(1.0, -66);
}

Remainders model_remainders(double x) {
  Remainders out{};
  mpfr_t r, lo, hi;
  mpfr_init2(r, kRemainderBits);
  mpfr_init2(lo, kRemainderBits + 64);
  mpfr_init2(hi, kRemainderBits + 64);
  out.n = remainder_of(x, r);
  const double bound = reduction_bound(x);
  mpfr_sub_d(lo, r, bound, MPFR_RNDN);  // exact: 64 more bits hold the bound's
  mpfr_add_d(hi, r, bound, MPFR_RNDN);
  // The heads: every double nearest to a value in [lo, hi], and from 1647100
  // on every double within one ulp of one.
  double first = mpfr_get_d(lo, MPFR_RNDN), last = mpfr_get_d(hi, MPFR_RNDN);
  if (std::fabs(x) >= 1647100.0) {
    const double below = first - std::nextafter(first, -INFINITY), above = std::nextafter(last, INFINITY) - last;
    first = difference(lo, below, MPFR_RNDU);  // lo - ulp, upward
    last = difference(hi, -above, MPFR_RNDD);  // hi + ulp, downward
  }
  for (double h = first; h <= last && out.count < static_cast<int>(std::size(out.head));
       h = std::nextafter(h, INFINITY))
    out.head[out.count++] = {h, difference(lo, h, MPFR_RNDU), difference(hi, h, MPFR_RNDD)};
  mpfr_clear(r);
  mpfr_clear(lo);
  mpfr_clear(hi);
  return out;
}

bool init_reduction_model() {
  if (!g_constants) {
    mpfr_init2(g_two_over_pi, kConstantBits);
    mpfr_init2(g_half_pi, kConstantBits);
    mpfr_const_pi(g_half_pi, MPFR_RNDN);
    mpfr_ui_div(g_two_over_pi, 2, g_half_pi, MPFR_RNDN);
    mpfr_div_2ui(g_half_pi, g_half_pi, 1, MPFR_RNDN);
    g_constants = true;
  }

  // fdlibm's reductions of these arguments (N, or N mod 8 from 1647100 on):
  // each must be within 2^-60 of the model's remainder, relative to it, and
  // one of the model's heads and tails where the remainder is 1/2 or more.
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
    mpfr_t r, e;
    mpfr_init2(r, kRemainderBits);
    mpfr_init2(e, kRemainderBits + 64);
    const int32_t n = remainder_of(val(c.x), r);
    mpfr_set_d(e, val(c.y0), MPFR_RNDN);
    mpfr_add_d(e, e, val(c.y1), MPFR_RNDN);  // exact: y1 is far below y0
    mpfr_sub(e, e, r, MPFR_RNDN);
    mpfr_div(e, e, r, MPFR_RNDN);
    const double relative = std::fabs(mpfr_get_d(e, MPFR_RNDN));
    double y0 = 0, y1 = 0;
    model_reduce(val(c.x), &y0, &y1);
    bool listed = std::fabs(y0) < 0.5;
    const Remainders rs = model_remainders(val(c.x));
    for (int i = 0; i < rs.count; ++i)
      listed |= rs.head[i].y0 == val(c.y0) && rs.head[i].tail_lo <= val(c.y1) && val(c.y1) <= rs.head[i].tail_hi;
    if (n != (c.n & 7) || rs.n != n || !(relative <= 0x1p-60) || !listed) {
      std::fprintf(stderr,
                   "reduction model: 0x%016" PRIX64 " gives N mod 8 = %d, 0x%016" PRIX64 " + 0x%016" PRIX64
                   "; documented %d, 0x%016" PRIX64 " + 0x%016" PRIX64 " (relative difference %g, %s the heads)\n",
                   c.x, n, bits(y0), bits(y1), c.n & 7, c.y0, c.y1, relative, listed ? "among" : "not among");
      ok = false;
    }
    mpfr_clear(r);
    mpfr_clear(e);
  }
  return ok;
}

}  // namespace vesk_campaign
