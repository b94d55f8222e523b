// Reduction by pi/2: every range of scalar_ReduceHalfPi bit for bit on known
// values and against MPFR's exact remainder (the arguments closest to
// multiples of pi/2 in every range, where each stage of the reduction
// counts), the multi-precision routine on its own (recomputation with one and
// with two more chunks of 2/pi), and its tables against 2/pi and pi/2
// computed with MPFR.
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "expect_bits.h"
#include "half_pi_multiples.h"
#include "trig/trig.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

struct Reduction {
  const char* what;
  uint64_t x;
  int32_t n;
  uint64_t y0, y1;
};

// The reduction of ax = |x|, as the sine and cosine call it.
vesk::HalfPiReduction reduce(double ax) { return vesk::scalar_ReduceHalfPi(ax, vesk::high_word(ax)); }

TEST(ReduceHalfPi, EveryRange) {
  const Reduction rows[] = {
      {"kReducedFrom, the smallest argument reduced", 0x3FE921FC00000000, 1, 0xBFE921FAA8885A31,
       0x3C8CB3B399E00000},
      {"pi/2: three-part small branch", 0x3FF921FB54442D18, 1, 0xBC91A62633145C07, 0x391F1A0000000000},
      {"1.5", 0x3FF8000000000000, 1, 0xBFB21FB54442D184, 0xBC5A626331000000},
      {"largest small", 0x4002D97BFFFFFFFF, 1, 0x3FE921F95777A5CB, 0x3C8CB3B399E00000},
      {"smallest medium, n = 1", 0x4002D97C00000000, 1, 0x3FE921F95777A5CF, 0x3C8CB3B399E00000},
      {"3.0", 0x4008000000000000, 2, 0xBFC21FB54442D184, 0xBC6A626331000000},
      {"pi: table hit, three stages", 0x400921FB54442D18, 2, 0xBCA1A62633145C07, 0x392F1976B7ED8FC0},
      {"2 pi: three stages", 0x401921FB54442D18, 4, 0xBCB1A62633145C07, 0x393F1976B7ED8FC0},
      {"10", 0x4024000000000000, 6, 0x3FE268380CCDE2DD, 0xBC83C9CA65000000},
      {"1e6: n >= 32, two stages", 0x412E848000000000, 636620, 0xBFD6E254D0F6B398, 0xBC7D69E1A79085C0},
      {"204551 pi/2 to 2^-72: three stages", 0x41139C6FD67805A7, 204551, 0xBC8988EFE18FF83F,
       0xB92662D942800000},
      {"largest medium", 0x413921FBFFFFFFFF, 1048576, 0x3FE5777A5CD72CED, 0xBC698A2E03707300},
      {"1647100: smallest huge", 0x413921FC00000000, 0, 0x3FE5777A5CF72CED, 0xBC698A2E037076FC},
      {"1e22", 0x4480F0CF064DD592, 3, 0x3FE19EAB99633CD8, 0xBC6269E0FC06B508},
      {"largest finite", 0x7FEFFFFFFFFFFFFF, 2, 0xBF7453020FF06B39, 0xBC1AFAD10278554C},
      {"tail above half an ulp", 0x6E4EE5D5E9E729C4, 3, 0x3FE8D16E60470A40, 0x3C97A5D845201CFB},
  };
  for (const auto& r : rows) {
    const vesk::HalfPiReduction got = reduce(val(r.x));
    EXPECT_EQ(r.n, got.n) << r.what;
    EXPECT_BITS(r.y0, got.y0) << r.what << ": y0";
    EXPECT_BITS(r.y1, got.y1) << r.what << ": y1";
  }
}

// ax - N pi/2 in MPFR, exactly enough for every finite ax: N the integer
// nearest ax 2/pi, which the reduction's n must equal below 1647100 and match
// modulo 8 above.  Returns false (with a message) when n is wrong, else the
// log2 of the remainder's error relative to the exact remainder.
class ExactRemainder {
 public:
  ExactRemainder() {
    mpfr_inits2(2400, x_, half_pi_, q_, e_, sum_, nullptr);
    mpz_init(big_n_);
    mpfr_const_pi(half_pi_, MPFR_RNDN);
    mpfr_div_2ui(half_pi_, half_pi_, 1, MPFR_RNDN);
  }
  ~ExactRemainder() {
    mpfr_clears(x_, half_pi_, q_, e_, sum_, nullptr);
    mpz_clear(big_n_);
  }

  bool relative_error(double ax, const vesk::HalfPiReduction& r, double* log2_error, std::string* why) {
    mpfr_set_d(x_, ax, MPFR_RNDN);
    mpfr_div(q_, x_, half_pi_, MPFR_RNDN);
    mpfr_rint(q_, q_, MPFR_RNDN);  // N
    mpfr_get_z(big_n_, q_, MPFR_RNDN);
    if (ax < 1647100.0 ? mpz_cmp_si(big_n_, r.n) != 0 : mpz_fdiv_ui(big_n_, 8) != static_cast<unsigned>(r.n)) {
      *why = "n = " + std::to_string(r.n) + ", N = " + std::to_string(mpz_fdiv_ui(big_n_, 1u << 30)) +
             " (mod 2^30)";
      return false;
    }
    mpfr_mul(e_, q_, half_pi_, MPFR_RNDN);
    mpfr_sub(e_, x_, e_, MPFR_RNDN);  // the exact remainder
    mpfr_set_d(sum_, r.y0, MPFR_RNDN);
    mpfr_add_d(sum_, sum_, r.y1, MPFR_RNDN);  // y0 + y1, exact
    mpfr_sub(sum_, sum_, e_, MPFR_RNDN);
    mpfr_div(sum_, sum_, e_, MPFR_RNDN);
    mpfr_abs(sum_, sum_, MPFR_RNDN);
    *log2_error = mpfr_zero_p(sum_) ? -2000.0 : std::log2(mpfr_get_d(sum_, MPFR_RNDN));
    if (mpfr_zero_p(sum_) == 0 && mpfr_get_exp(sum_) < -1000) *log2_error = -1000.0;
    return true;
  }

 private:
  mpfr_t x_, half_pi_, q_, e_, sum_;
  mpz_t big_n_;
};

// Every stage of the reduction shows in the remainder of the arguments that
// need it: the doubles closest to multiples of pi/2 at every exponent (the
// last four convergents of 2^k 2/pi below 2^53) and those sharing their high
// word with m pi/2 below 32 pi/2, which lose the most bits to cancellation,
// and random arguments of every range.  With every stage in place the
// remainder is within 2^-69 of the exact one, relative; without its third
// stage the medium reduction is off by 2^-52 at some of these arguments, and
// the huge reduction without its recomputation by 2^-12.
TEST(ReduceHalfPi, RemainderIsExact) {
  std::vector<uint64_t> xs;
  for (const auto& m : vesk_test::convergent_multiples(-54, 971, 4))
    if (val(m.x) >= val(0x3FE921FC00000000) && val(m.x) <= 1.7976931348623157e308) xs.push_back(m.x);
  for (uint64_t m = 1; m <= 40; ++m)
    for (int d = -3; d <= 3; ++d) xs.push_back(vesk_test::nearest_multiple(m) + d);
  std::mt19937_64 rng(14);
  std::uniform_real_distribution<double> small(0.78539848327636719, 2.3561935424804688);
  std::uniform_real_distribution<double> medium(2.3561935424804688, 1647100.0);
  for (int i = 0; i < 20000; ++i) {
    xs.push_back(bits(small(rng)));
    xs.push_back(bits(medium(rng)));
  }
  for (uint64_t e = 0x413; e <= 0x7FE; ++e)
    for (int i = 0; i < 10; ++i) {
      const uint64_t x = (e << 52) | (rng() & 0x000FFFFFFFFFFFFFull);
      if (val(x) >= 1647100.0) xs.push_back(x);
    }
  ExactRemainder exact;
  int failures = 0;
  double worst[2] = {-2000.0, -2000.0};  // below 1647100, above
  uint64_t worst_x[2] = {0, 0};
  for (const uint64_t x : xs) {
    const vesk::HalfPiReduction r = reduce(val(x));
    double e;
    std::string why;
    if (!exact.relative_error(val(x), r, &e, &why)) {
      if (++failures <= 10) ADD_FAILURE() << show(x) << ": " << why;
      continue;
    }
    const int range = val(x) >= 1647100.0;
    if (e > worst[range]) worst[range] = e, worst_x[range] = x;
    if (e > -64.0 && ++failures <= 10)
      ADD_FAILURE() << show(x) << ": n = " << r.n << ", remainder (" << show(bits(r.y0)) << ", "
                    << show(bits(r.y1)) << ") off by 2^" << e << " relative";
  }
  std::printf("%zu arguments; largest relative error 2^%.1f below 1647100 (at %s), 2^%.1f above (at %s)\n",
              xs.size(), worst[0], show(worst_x[0]).c_str(), worst[1], show(worst_x[1]).c_str());
  EXPECT_EQ(0, failures);
}

struct Large {
  const char* what;
  uint64_t x;  // positive: the routine's result is also scalar_ReduceHalfPi's
  double chunks[3];
  int32_t nx, e0, n;
  uint64_t y0, y1;
};

// Called on the chunks directly, and through scalar_ReduceHalfPi, whose huge
// range must give the routine's result on exactly these chunks.
TEST(ReduceHalfPiLarge, Cases) {
  const Large rows[] = {
      {"1647100: jv = 0, q0 = -27, final split", 0x413921FC00000000, {13176800}, 1, -3, 0,
       0x3FE5777A5CF72CED, 0xBC698A2E037076FC},
      {"1e22: q0 = 2, recomputes with one more chunk", 0x4480F0CF064DD592, {8881784, 3305132, 9437184}, 3,
       50, 3, 0x3FE19EAB99633CD8, 0xBC6269E0FC06B508},
      {"2^60: one minus the fraction, with carry", 0x43B0000000000000, {8388608}, 1, 37, 3,
       0xBFE2E591E34EE1CB, 0xBC7FF07CA2DDE68F},
      {"largest finite: jv = 41", 0x7FEFFFFFFFFFFFFF, {16777215, 16777215, 16252928}, 3, 1000, 2,
       0xBF7453020FF06B39, 0xBC1AFAD10278554C},
      {"0x7506AC5B262CA1FF: recomputes with two more chunks", 0x7506AC5B262CA1FF,
       {11887321, 3237135, 16252928}, 3, 826, 5, 0x3C214AE72E6BA22F, 0xB8973F0853F8AB5F},
      {"3 2^21: q0 = -25", 0x4158000000000000, {12582912}, 1, -1, 1, 0x3FDCCF6B35F78B91,
       0x3C7192E7559DFFAD},
  };
  for (const auto& r : rows) {
    double y[2] = {1.0, 1.0};
    EXPECT_EQ(r.n, vesk::scalar_ReduceHalfPiLarge(r.chunks, y, r.e0, r.nx)) << r.what;
    EXPECT_BITS(r.y0, y[0]) << r.what << ": y0";
    EXPECT_BITS(r.y1, y[1]) << r.what << ": y1";
    const vesk::HalfPiReduction z = reduce(val(r.x));
    EXPECT_EQ(r.n, z.n) << r.what << " through scalar_ReduceHalfPi";
    EXPECT_EQ(bits(y[0]), bits(z.y0)) << r.what;
    EXPECT_EQ(bits(y[1]), bits(z.y1)) << r.what;
  }
}

// Huge finite arguments take an integer form of the routine's first pass
// where it applies; the result must be the routine's on its chunks, bit for
// bit, at every exponent from 1647100 to the largest finite: random
// significands (those with their last 5 or 29 bits zero too, which the routine
// takes in fewer chunks) and the doubles closest to multiples of pi/2, where
// the fraction starts with long runs of zeros or ones.
TEST(ReduceHalfPiLarge, HugeArgumentsGiveTheRoutinesResult) {
  std::vector<uint64_t> xs;
  for (const auto& m : vesk_test::convergent_multiples(-33, 971, 6))
    if (val(m.x) >= 1647100.0 && val(m.x) <= 1.7976931348623157e308) xs.push_back(m.x);
  std::mt19937_64 rng(15);
  for (uint64_t e = 0x413; e <= 0x7FE; ++e)
    for (int i = 0; i < 600; ++i) {
      uint64_t f = rng() & 0x000FFFFFFFFFFFFFull;
      if (i % 3 == 1) f &= ~uint64_t{31};
      if (i % 3 == 2) f &= ~uint64_t{0x1FFFFFFF};
      const uint64_t x = (e << 52) | f;
      if (val(x) >= 1647100.0) xs.push_back(x);
    }
  int failures = 0;
  for (const uint64_t x : xs) {
    // the routine on the chunks of x: 24, 24 and 5 bits of the significand
    const uint64_t m = (x & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull;
    const double chunks[3] = {static_cast<double>(m >> 29), static_cast<double>((m >> 5) & 0xFFFFFF),
                              static_cast<double>((m & 31) << 19)};
    const int32_t nx = chunks[2] != 0.0 ? 3 : chunks[1] != 0.0 ? 2 : 1;
    double y[2];
    const int32_t n = vesk::scalar_ReduceHalfPiLarge(chunks, y, static_cast<int32_t>(x >> 52) - 1046, nx);
    const vesk::HalfPiReduction r = vesk::reduce_finite_from_1647100(val(x));
    const int32_t nh = r.n;
    if ((n != nh || bits(y[0]) != bits(r.y0) || bits(y[1]) != bits(r.y1)) && ++failures <= 10)
      ADD_FAILURE() << show(x) << ": n " << n << " / " << nh << ", y0 " << show(bits(y[0])) << " / "
                    << show(bits(r.y0)) << ", y1 " << show(bits(y[1])) << " / " << show(bits(r.y1));
  }
  std::printf("%zu huge arguments, %d differ from the routine\n", xs.size(), failures);
  EXPECT_EQ(0, failures);
}

// Entry i is bits 24i+1 .. 24i+24 of 2/pi after the binary point.
TEST(ReduceHalfPiLarge, TwoOverPiTableIsTwoOverPi) {
  for (int i = 0; i < 66; ++i)
    EXPECT_EQ(vesk_test::two_over_pi_bits(24 * i + 1, 24), static_cast<uint64_t>(vesk::kTwoOverPi[i]))
        << "kTwoOverPi[" << i << "]";
}

// Entry i is the i-th 24-bit chunk of pi/2, with its place value: the chunks
// are pi/2 truncated to 24 (i + 1) bits, less the chunks before.
TEST(ReduceHalfPiLarge, PiOverTwoChunksArePiOverTwo) {
  mpfr_t hp, sum, c;
  mpfr_inits2(512, hp, sum, c, nullptr);
  mpfr_const_pi(hp, MPFR_RNDN);
  mpfr_div_2ui(hp, hp, 1, MPFR_RNDN);
  mpfr_set_ui(sum, 0, MPFR_RNDN);
  for (int i = 0; i < static_cast<int>(std::size(vesk::kPiOverTwoChunks)); ++i) {
    // truncate pi/2 to the bits of weight 2^0 .. 2^(-24 i - 23)
    mpfr_mul_2ui(c, hp, 24 * i + 23, MPFR_RNDN);
    mpfr_rint_floor(c, c, MPFR_RNDN);
    mpfr_div_2ui(c, c, 24 * i + 23, MPFR_RNDN);
    mpfr_sub(c, c, sum, MPFR_RNDN);  // exact
    mpfr_add(sum, sum, c, MPFR_RNDN);
    EXPECT_BITS(bits(mpfr_get_d(c, MPFR_RNDN)), vesk::kPiOverTwoChunks[i]) << "kPiOverTwoChunks[" << i << "]";
    EXPECT_EQ(0, mpfr_cmp_d(c, vesk::kPiOverTwoChunks[i])) << "chunk " << i << " is not a double";
  }
  mpfr_clears(hp, sum, c, nullptr);
}

TEST(ReduceHalfPi, HalfPiMultiplesTableHoldsHighWords) {
  for (uint64_t m = 1; m <= 31; ++m)
    EXPECT_EQ(static_cast<int32_t>(vesk_test::nearest_multiple(m) >> 32), vesk::kHalfPiMultiplesHigh[m - 1])
        << "m = " << m;
}

// The working arrays of the multi-precision reduction are sized on the premise
// that no binary64 comes within 2^-64 (in units of pi/2) of a multiple of pi/2.
// The closest double at each exponent is the last convergent denominator of
// 2^k 2/pi below 2^53; check the premise over every exponent a double has
// (ReduceHalfPi.RemainderIsExact reduces each of these doubles).
TEST(ReduceHalfPiLarge, ClosestApproachLeavesTheArraysRoom) {
  const auto near = vesk_test::convergent_multiples(-60, 1023, 1);
  ASSERT_GT(near.size(), 1000u);
  double worst = 0.0;
  uint64_t worst_x = 0;
  for (const auto& m : near)
    if (m.log2_dist < worst) worst = m.log2_dist, worst_x = m.x;
  std::printf("closest approach to a multiple of pi/2: %s, distance 2^%.2f (pi/2 units)\n", show(worst_x).c_str(),
              worst);
  EXPECT_GT(worst, -64.0);
}

}  // namespace
