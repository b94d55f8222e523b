// Reduction by pi/2, bit for bit: every range of scalar_ReduceHalfPi, the
// multi-precision routine on its own (recomputation with one and with two more
// chunks of 2/pi), and its tables against 2/pi and pi/2 computed with MPFR.
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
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

TEST(ReduceHalfPi, EveryRange) {
  const Reduction rows[] = {
      {"B, the smallest argument reduced", 0x3FE921FC00000000, 1, 0xBFE921FAA8885A31, 0x3C8CB3B399E00000},
      {"pi/2: three-part small branch", 0x3FF921FB54442D18, 1, 0xBC91A62633145C07, 0x391F1A0000000000},
      {"-pi/2", 0xBFF921FB54442D18, -1, 0x3C91A62633145C07, 0xB91F1A0000000000},
      {"1.5", 0x3FF8000000000000, 1, 0xBFB21FB54442D184, 0xBC5A626331000000},
      {"largest small", 0x4002D97BFFFFFFFF, 1, 0x3FE921F95777A5CB, 0x3C8CB3B399E00000},
      {"smallest medium, n = 1", 0x4002D97C00000000, 1, 0x3FE921F95777A5CF, 0x3C8CB3B399E00000},
      {"3.0", 0x4008000000000000, 2, 0xBFC21FB54442D184, 0xBC6A626331000000},
      {"pi: table hit, three stages", 0x400921FB54442D18, 2, 0xBCA1A62633145C07, 0x392F1976B7ED8FC0},
      {"2 pi: three stages", 0x401921FB54442D18, 4, 0xBCB1A62633145C07, 0x393F1976B7ED8FC0},
      {"10", 0x4024000000000000, 6, 0x3FE268380CCDE2DD, 0xBC83C9CA65000000},
      {"-10", 0xC024000000000000, -6, 0xBFE268380CCDE2DD, 0x3C83C9CA65000000},
      {"1e6: n >= 32, two stages", 0x412E848000000000, 636620, 0xBFD6E254D0F6B398, 0xBC7D69E1A79085C0},
      {"204551 pi/2 to 2^-72: three stages", 0x41139C6FD67805A7, 204551, 0xBC8988EFE18FF83F,
       0xB92662D942800000},
      {"largest medium", 0x413921FBFFFFFFFF, 1048576, 0x3FE5777A5CD72CED, 0xBC698A2E03707300},
      {"1647100: smallest huge", 0x413921FC00000000, 0, 0x3FE5777A5CF72CED, 0xBC698A2E037076FC},
      {"1e22", 0x4480F0CF064DD592, 3, 0x3FE19EAB99633CD8, 0xBC6269E0FC06B508},
      {"-1e22", 0xC480F0CF064DD592, -3, 0xBFE19EAB99633CD8, 0x3C6269E0FC06B508},
      {"largest finite", 0x7FEFFFFFFFFFFFFF, 2, 0xBF7453020FF06B39, 0xBC1AFAD10278554C},
      {"tail above half an ulp", 0x6E4EE5D5E9E729C4, 3, 0x3FE8D16E60470A40, 0x3C97A5D845201CFB},
      {"+0: a high word of 0 takes the steps of hx <= 0", 0x0000000000000000, -1, 0x3FF921FB54442D18,
       0x3C91A62633100000},
      {"smallest subnormal, high word 0", 0x0000000000000001, -1, 0x3FF921FB54442D18, 0x3C91A62633100000},
      {"-0", 0x8000000000000000, -1, 0x3FF921FB54442D18, 0x3C91A62633100000},
      {"+inf", 0x7FF0000000000000, 0, 0xFFF8000000000000, 0xFFF8000000000000},
      {"-inf", 0xFFF0000000000000, 0, 0xFFF8000000000000, 0xFFF8000000000000},
      {"quiet NaN", 0x7FF8000000000000, 0, 0xFFF8000000000000, 0xFFF8000000000000},
      {"signalling NaN, sign set", 0xFFF0000000000001, 0, 0xFFF8000000000000, 0xFFF8000000000000},
  };
  for (const auto& r : rows) {
    double y[2] = {1.0, 1.0};
    const int32_t n = vesk::scalar_ReduceHalfPi(val(r.x), y);
    EXPECT_EQ(r.n, n) << r.what;
    EXPECT_BITS(r.y0, y[0]) << r.what << ": y0";
    EXPECT_BITS(r.y1, y[1]) << r.what << ": y1";
  }
}

struct Large {
  const char* what;
  uint64_t x;  // positive: the routine's result is also scalar_ReduceHalfPi's
  double chunks[3];
  int32_t nx, e0, n;
  uint64_t y0, y1;
};

// Called on the chunks directly, and through scalar_ReduceHalfPi, which must
// cut the argument into exactly these chunks.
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
    double z[2] = {1.0, 1.0};
    EXPECT_EQ(r.n, vesk::scalar_ReduceHalfPi(val(r.x), z)) << r.what << " through scalar_ReduceHalfPi";
    EXPECT_EQ(bits(y[0]), bits(z[0])) << r.what;
    EXPECT_EQ(bits(y[1]), bits(z[1])) << r.what;
  }
}

// A negative argument reduces to exactly the negated remainder and -n, in
// every range.
TEST(ReduceHalfPi, OddInX) {
  for (uint64_t x : {0x3FE921FC00000000ull, 0x3FF921FB54442D18ull, 0x4002D97BFFFFFFFFull,
                     0x400921FB54442D18ull, 0x41139C6FD67805A7ull, 0x413921FBFFFFFFFFull,
                     0x413921FC00000000ull, 0x7506AC5B262CA1FFull, 0x7FEFFFFFFFFFFFFFull}) {
    double p[2], m[2];
    const int32_t np = vesk::scalar_ReduceHalfPi(val(x), p);
    const int32_t nm = vesk::scalar_ReduceHalfPi(-val(x), m);
    EXPECT_EQ(-np, nm) << show(x);
    EXPECT_BITS(bits(-p[0]), m[0]) << show(x);
    EXPECT_BITS(bits(-p[1]), m[1]) << show(x);
  }
}

// The sine and cosine reduce |x| and take the sign of x at the end: for a
// positive argument below 1647100 that reduction is the reduction of x, bit
// for bit (the edges of each range, the points near multiples of pi/2 that
// need more stages, and random arguments of both ranges).
TEST(ReduceHalfPi, MagnitudeReductionOfPositiveArguments) {
  std::vector<uint64_t> xs = {0x3FE921FC00000000ull, 0x3FF921FB54442D18ull, 0x3FF921FB00000000ull,
                              0x4002D97BFFFFFFFFull, 0x4002D97C00000000ull, 0x400921FB54442D18ull,
                              0x41139C6FD67805A7ull, 0x413921FBFFFFFFFFull};
  for (int m = 1; m <= 31; ++m) xs.push_back(bits(m * 1.5707963267948966));
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> small(0.78539848327636719, 2.3561935424804688);
  std::uniform_real_distribution<double> medium(2.3561935424804688, 1647100.0);
  for (int i = 0; i < 100000; ++i) {
    xs.push_back(bits(small(rng)));
    xs.push_back(bits(medium(rng)));
  }
  int failures = 0;
  for (uint64_t x : xs) {
    double y[2];
    const int32_t n = vesk::scalar_ReduceHalfPi(val(x), y);
    vesk::Remainder r;
    const int32_t nm = vesk::scalar_ReduceHalfPiMagnitude(val(x), static_cast<int32_t>(x >> 32), r);
    if ((n != nm || bits(y[0]) != bits(r.y0) || bits(y[1]) != bits(r.y1)) && ++failures <= 10)
      ADD_FAILURE() << show(x) << ": n " << n << " / " << nm << ", y0 " << show(bits(y[0])) << " / "
                    << show(bits(r.y0)) << ", y1 " << show(bits(y[1])) << " / " << show(bits(r.y1));
  }
  std::printf("%zu positive arguments below 1647100, %d differ\n", xs.size(), failures);
  EXPECT_EQ(0, failures);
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
    int32_t nh;
    const vesk::Remainder r = vesk::scalar_ReduceHalfPiHuge(val(x), &nh);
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
  for (int i = 0; i < 8; ++i) {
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
  for (uint64_t m = 1; m <= 32; ++m)
    EXPECT_EQ(static_cast<int32_t>(vesk_test::nearest_multiple(m) >> 32), vesk::kHalfPiMultiplesHigh[m - 1])
        << "m = " << m;
}

// The working arrays of the multi-precision reduction are sized on the premise
// that no binary64 comes within 2^-64 (in units of pi/2) of a multiple of pi/2.
// The closest double at each exponent is the last convergent denominator of
// 2^k 2/pi below 2^53; check the premise over every exponent a double has, and
// that the reduction of each of these closest doubles leaves the remainder
// that MPFR gives.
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

  mpfr_t xm, hp, r;
  mpfr_inits2(2400, xm, hp, r, nullptr);
  int checked = 0;
  for (const auto& m : near) {
    if (val(m.x) < 1647100.0) continue;
    double y[2];
    vesk::scalar_ReduceHalfPi(val(m.x), y);
    // |x - N pi/2| = dist * pi/2; the remainder must be that, to ~2^-50 relative
    mpfr_set_d(xm, val(m.x), MPFR_RNDN);
    mpfr_const_pi(hp, MPFR_RNDN);
    mpfr_div_2ui(hp, hp, 1, MPFR_RNDN);
    mpfr_div(r, xm, hp, MPFR_RNDN);
    mpfr_rint(r, r, MPFR_RNDN);
    mpfr_mul(r, r, hp, MPFR_RNDN);
    mpfr_sub(r, xm, r, MPFR_RNDN);
    const double expected = mpfr_get_d(r, MPFR_RNDN);
    const double got = y[0] + y[1];
    EXPECT_LE(std::fabs(got - expected), std::ldexp(std::fabs(expected), -50))
        << show(m.x) << ": remainder " << show(bits(got)) << ", MPFR " << show(bits(expected));
    ++checked;
  }
  mpfr_clears(xm, hp, r, nullptr);
  std::printf("%d closest doubles reduced\n", checked);
}

}  // namespace
