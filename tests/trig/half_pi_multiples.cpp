/*
 * Computes reference data for reducing arguments by pi/2, using big integers and high-precision
 * floats. One helper turns 2/pi into a scaled integer; convergent_multiples searches it for
 * doubles very close to a multiple of pi/2, and two_over_pi_bits cuts a bit field from it.
 * nearest_multiple works from pi directly.
 */
#include "half_pi_multiples.h"

#include <gmp.h>
#include <mpfr.h>

#include <bit>
#include <cmath>

namespace vesk_test {

namespace {

constexpr mpfr_prec_t kPrec = 2400;  // 2/pi to well beyond 2^-1600

// floor(2/pi * 2^shift), shift >= 0, exact for shift < kPrec - 10.
void scaled_two_over_pi(mpz_t out, long shift) {
  mpfr_t v;
  mpfr_init2(v, kPrec);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_ui_div(v, 2, v, MPFR_RNDN);
  mpfr_mul_2si(v, v, shift, MPFR_RNDN);
  // Scaling by a power of two changes only the exponent, so rounding down here yields the floor.
  mpfr_get_z(out, v, MPFR_RNDD);
  mpfr_clear(v);
}

}  // namespace

// For x = q * 2^k, the whole part of 2^k * 2/pi adds only an integer to x * 2/pi, so beta alone
// decides how near x is to a multiple. Continued fraction convergents h/q of beta give the closest
// cases.
std::vector<NearMultiple> convergent_multiples(int k_lo, int k_hi, int per_exponent) {
  std::vector<NearMultiple> out;
  constexpr long M = 320;  // beta = frac(2^k 2/pi) to 2^-320: ample for q < 2^53
  mpz_t num, den, big, a, h, h1, h2, q, q1, q2, t, lim;
  mpz_inits(num, den, big, a, h, h1, h2, q, q1, q2, t, lim, nullptr);
  mpz_ui_pow_ui(lim, 2, 53);
  for (int k = k_lo; k <= k_hi; ++k) {
    scaled_two_over_pi(big, k + M);
    mpz_fdiv_r_2exp(num, big, M);  // beta = num / 2^M
    mpz_ui_pow_ui(den, 2, M);
    mpz_t n0, d0;
    // The division loop overwrites num and den, but the distance needs the original fraction.
    mpz_init_set(n0, num);
    mpz_init_set(d0, den);
    // convergents h/q of num/den; beta < 1 so a0 = 0
    mpz_set_ui(h2, 0), mpz_set_ui(h1, 1);  // h_{-2}, h_{-1}
    mpz_set_ui(q2, 1), mpz_set_ui(q1, 0);  // q_{-2}, q_{-1}
    std::vector<uint64_t> dens;
    std::vector<double> dists;
    while (mpz_sgn(den) != 0) {
      mpz_fdiv_qr(a, t, num, den);
      mpz_set(num, den);
      mpz_set(den, t);
      mpz_mul(h, a, h1), mpz_add(h, h, h2);
      mpz_mul(q, a, q1), mpz_add(q, q, q2);
      // Denominators never decrease, so stopping here loses nothing, and each kept q converts to
      // double exactly.
      if (mpz_cmp(q, lim) >= 0) break;
      if (mpz_sgn(q) > 0) {
        // |q beta - h| = |q n0 - h d0| / d0
        mpz_t e;
        mpz_init(e);
        mpz_mul(e, q, n0);
        mpz_submul(e, h, d0);
        mpz_abs(e, e);
        long ex;
        const double m = mpz_get_d_2exp(&ex, e);
        dens.push_back(mpz_get_ui(q));
        // Log2 of the distance, counted in multiples of pi/2: e = 2^250 gives m = 0.5 and ex =
        // 251, hence -70. An exact hit gets -1e9 in place of log2(0).
        dists.push_back(mpz_sgn(e) == 0 ? -1e9 : std::log2(m) + static_cast<double>(ex) - M);
        mpz_clear(e);
      }
      mpz_set(h2, h1), mpz_set(h1, h);
      mpz_set(q2, q1), mpz_set(q1, q);
    }
    mpz_clears(n0, d0, nullptr);
    // Later convergents lie closer, so the tail is kept.
    const size_t from = dens.size() > static_cast<size_t>(per_exponent) ? dens.size() - per_exponent : 0;
    for (size_t i = from; i < dens.size(); ++i) {
      const double x = std::ldexp(static_cast<double>(dens[i]), k);
      // A large k can overflow to infinity.
      if (!std::isfinite(x) || x == 0.0) continue;
      out.push_back({std::bit_cast<uint64_t>(x), dists[i]});
    }
  }
  mpz_clears(num, den, big, a, h, h1, h2, q, q1, q2, t, lim, nullptr);
  return out;
}

uint64_t nearest_multiple(uint64_t m) {
  mpfr_t v;
  mpfr_init2(v, 256);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_mul_ui(v, v, m, MPFR_RNDN);
  mpfr_div_2ui(v, v, 1, MPFR_RNDN);
  const double d = mpfr_get_d(v, MPFR_RNDN);
  mpfr_clear(v);
  return std::bit_cast<uint64_t>(d);
}

// Bit 1 is the first after the binary point: first = 2, count = 3 takes floor(2/pi * 16) = 10,
// binary 1010, and keeps 010. The result holds at most 64 bits.
uint64_t two_over_pi_bits(int first, int count) {
  mpz_t z;
  mpz_init(z);
  scaled_two_over_pi(z, first + count - 1);
  mpz_fdiv_r_2exp(z, z, count);
  const uint64_t r = mpz_get_ui(z);
  mpz_clear(z);
  return r;
}

}  // namespace vesk_test
