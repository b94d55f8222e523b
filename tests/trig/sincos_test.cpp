// sin, cos and sincos, bit for bit: the kernels on their own, the special
// values and thresholds of the exports, sincos against the single functions
// (aliasing included), and a differential run against Java's StrictMath.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "expect_bits.h"
#include "oracle.h"
#include "trig/kernels.h"
#include "trig/trig.h"
#include "trig_inputs.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

struct Kernel {
  const char* what;
  uint64_t x, y;
  uint64_t expected;
};

TEST(KernelSin, Table) {
  const Kernel rows[] = {
      {"+0", 0x0000000000000000, 0, 0x0000000000000000},
      {"-0", 0x8000000000000000, 0, 0x8000000000000000},
      {"smallest subnormal", 0x8000000000000001, 0, 0x8000000000000001},
      {"below 2^-27, tail ignored", 0x3E3FFFFFFFFFFFFF, 0x3C00000000000000, 0x3E3FFFFFFFFFFFFF},
      {"2^-27 through the polynomial", 0x3E40000000000000, 0, 0x3E40000000000000},
      {"default NaN", 0xFFF8000000000000, 0xFFF8000000000000, 0xFFF8000000000000},
  };
  for (const auto& r : rows) {
    EXPECT_BITS(r.expected, vesk::scalar_KernelSin(val(r.x), val(r.y), r.y != 0)) << r.what;
  }
}

TEST(KernelCos, Table) {
  const Kernel rows[] = {
      {"+0", 0x0000000000000000, 0, 0x3FF0000000000000},
      {"-0", 0x8000000000000000, 0, 0x3FF0000000000000},
      {"below 2^-27", 0xBE3FFFFFFFFFFFFF, 0, 0x3FF0000000000000},
      {"last of the first range", 0x3FD33332FFFFFFFF, 0, 0x3FEE921DDBBFC253},
      {"first of the second range", 0x3FD3333300000000, 0, 0x3FEE921DDBBFC253},
      {"0.78125: second range", 0x3FE9000000000000, 0, 0x3FE6B898FA9EFB5D},
      {"-0.78125", 0xBFE9000000000000, 0, 0x3FE6B898FA9EFB5D},
      // the whole value above 0.78125 (a high-word test gives ...56)
      {"0x3FE900000000000B: third range", 0x3FE900000000000B, 0, 0x3FE6B898FA9EFB55},
      {"default NaN: sign bit clear", 0xFFF8000000000000, 0xFFF8000000000000, 0x7FF8000000000000},
  };
  for (const auto& r : rows) EXPECT_BITS(r.expected, vesk::scalar_KernelCos(val(r.x), val(r.y))) << r.what;
}

// The exports below kReducedFrom use the kernel without the tail term x y; with y = 0
// that term is a zero and must change no bit.
TEST(KernelCos, WithoutTailIsTheKernelWithZeroTail) {
  std::mt19937_64 rng(5);
  size_t differ = 0;
  for (int i = 0; i < 200000; ++i) {
    // |x| below kReducedFrom, spread over every binade from the subnormals up
    const uint64_t e = rng() % 0x3FF;
    const uint64_t fraction = rng() & 0x000FFFFFFFFFFFFF;
    uint64_t b = (e << 52) | fraction | (rng() & 0x8000000000000000);
    if ((b & 0x7FFFFFFFFFFFFFFF) >= 0x3FE921FC00000000) b -= 0x0010000000000000;
    if (bits(vesk::scalar_KernelCos(val(b))) != bits(vesk::scalar_KernelCos(val(b), 0.0)) && ++differ <= 5)
      ADD_FAILURE() << show(b);
  }
  EXPECT_EQ(0u, differ);
}

struct SinCosRow {
  const char* what;
  uint64_t x, sine, cosine;
};

const SinCosRow kSinCos[] = {
    {"+0", 0x0000000000000000, 0x0000000000000000, 0x3FF0000000000000},
    {"-0", 0x8000000000000000, 0x8000000000000000, 0x3FF0000000000000},
    {"smallest subnormal", 0x0000000000000001, 0x0000000000000001, 0x3FF0000000000000},
    {"below 2^-27", 0x3E3FFFFFFFFFFFFF, 0x3E3FFFFFFFFFFFFF, 0x3FF0000000000000},
    {"2^-27", 0x3E40000000000000, 0x3E40000000000000, 0x3FF0000000000000},
    {"below kReducedFrom: kernels in place", 0x3FE921FBFFFFFFFF, 0x3FE6A09EDFEE58BA, 0x3FE6A09DED101C54},
    {"kReducedFrom: reduced, n = 1", 0x3FE921FC00000000, 0x3FE6A09EDFEE58BA, 0x3FE6A09DED101C54},
    {"1", 0x3FF0000000000000, 0x3FEAED548F090CEE, 0x3FE14A280FB5068C},
    {"-1", 0xBFF0000000000000, 0xBFEAED548F090CEE, 0x3FE14A280FB5068C},
    {"pi/2: n = 1, tiny remainder", 0x3FF921FB54442D18, 0x3FF0000000000000, 0x3C91A62633145C07},
    {"pi: n = 2", 0x400921FB54442D18, 0x3CA1A62633145C07, 0xBFF0000000000000},
    {"-2: n = -1, quadrant 3", 0xC000000000000000, 0xBFED18F6EAD1B446, 0xBFDAA22657537205},
    {"1e6", 0x412E848000000000, 0xBFD6664B2568D867, 0x3FEDF9DF9906D32C},
    {"1e22", 0x4480F0CF064DD592, 0xBFEB453AB76BF397, 0x3FE0BE2CEF01C8F4},
    {"+inf", 0x7FF0000000000000, 0xFFF8000000000000, 0x7FF8000000000000},
    {"-inf", 0xFFF0000000000000, 0xFFF8000000000000, 0x7FF8000000000000},
    {"quiet NaN", 0x7FF8000000000000, 0xFFF8000000000000, 0x7FF8000000000000},
    {"default NaN", 0xFFF8000000000000, 0xFFF8000000000000, 0x7FF8000000000000},
    {"signalling NaN", 0x7FF0000000000001, 0xFFF8000000000000, 0x7FF8000000000000},
    {"NaN with payload", 0xFFF4000000000123, 0xFFF8000000000000, 0x7FF8000000000000},
};

TEST(SinCos, Table) {
  for (const auto& r : kSinCos) {
    EXPECT_BITS(r.sine, vesk_scalar_Sin(val(r.x))) << "sin " << r.what;
    EXPECT_BITS(r.cosine, vesk_scalar_Cos(val(r.x))) << "cos " << r.what;
    double s = 0.0, c = 0.0;
    vesk_scalar_SinCos(val(r.x), &s, &c);
    EXPECT_BITS(r.sine, s) << "sincos " << r.what;
    EXPECT_BITS(r.cosine, c) << "sincos " << r.what;
  }
}

TEST(SinCos, CosineKernelAboveSevenEighths) {
  // the kernel path: |x| < kReducedFrom, high word 0x3FE90000, low word nonzero
  EXPECT_BITS(0x3FE6B898FA9EFB55, vesk_scalar_Cos(val(0x3FE900000000000B)));
  EXPECT_BITS(0x3FE6B898FA9EFB55, vesk_scalar_Cos(val(0xBFE900000000000B)));
}

// One object for both results: the cosine is stored last and stays.
TEST(SinCos, SameDestinationHoldsTheCosine) {
  for (const auto& r : kSinCos) {
    double d = 42.0;
    vesk_scalar_SinCos(val(r.x), &d, &d);
    EXPECT_BITS(r.cosine, d) << r.what;
  }
}

// The quadrant rules, through the remainder of the internal reduction of |x|,
// for n & 3 = 0 .. 3 on both signs (the sine taking the sign of x).
TEST(SinCos, QuadrantsFollowTheReduction) {
  for (double x : {0.9, 2.0, 3.5, 5.0, 6.0, 7.5, 1e5, 1e6 + 0.5, 3e9, 1e300}) {
    const vesk::HalfPiReduction r = vesk::scalar_ReduceHalfPi(x, vesk::high_word(x));
    const double ks = vesk::scalar_KernelSin(r.y0, r.y1, 1);
    const double kc = vesk::scalar_KernelCos(r.y0, r.y1);
    const double sines[4] = {ks, kc, -ks, -kc};
    const double cosines[4] = {kc, -ks, -kc, ks};
    for (double sx : {x, -x}) {
      const double sine = sx < 0 ? -sines[r.n & 3] : sines[r.n & 3];
      EXPECT_BITS(bits(sine), vesk_scalar_Sin(sx)) << sx << " n = " << r.n;
      EXPECT_BITS(bits(cosines[r.n & 3]), vesk_scalar_Cos(sx)) << sx << " n = " << r.n;
    }
  }
}

// The cosine kernel tests |x| > 0.78125 on the whole value, where fdlibm and
// so StrictMath test the high word: a kernel argument with high word
// 0x3FE90000 and a nonzero low word takes qx = 0.28125 here and
// qx = 0.1953125 there.  The same kernel with that one change, as the model of
// the reference inside the window.
double cos_kernel_by_high_word(double x, double y) {
  using namespace vesk::kernel;
  const double z = x * x;
  double r = z * C6;
  for (double c : {C5, C4, C3, C2, C1}) r = z * (c + r);
  const double w = (z * r) - (x * y);
  const double qx = val(0x3FC9000000000000);  // 0.1953125, from the high word 0x3FE90000
  return (1.0 - qx) - (((0.5 * z) - qx) - w);
}

// The model gives the high-word result the reference has at 0x3FE900000000000B.
TEST(SinCos, HighWordModelMatchesTheReferenceValue) {
  EXPECT_BITS(0x3FE6B898FA9EFB56, cos_kernel_by_high_word(val(0x3FE900000000000B), 0.0));
}

// When the export hands the cosine kernel an argument in the window, returns
// true and sets *model to the export's result with the high-word test.
bool in_cosine_kernel_window(double x, bool sine, double* model) {
  if (!std::isfinite(x)) return false;
  const double ax = vesk::clear_sign(x);
  vesk::HalfPiReduction r{0, x, 0.0};
  if (!(ax < vesk::kReducedFrom)) r = vesk::scalar_ReduceHalfPi(ax, vesk::high_word(ax));
  else if (sine) return false;  // the sine kernel on x itself
  if (((r.n & 1) != 0) != sine) return false;
  if ((vesk::high_word(r.y0) & 0x7FFFFFFF) != 0x3FE90000 || vesk::low_word(r.y0) == 0) return false;
  const double v = cos_kernel_by_high_word(r.y0, r.y1);
  const bool negate = (((sine ? r.n : r.n + 1) & 2) != 0) != (sine && std::signbit(x));
  *model = negate ? -v : v;
  return true;
}

int range_of(uint64_t b) {
  const uint64_t bounds[] = {0x3E40000000000000, 0x3FE921FC00000000, 0x4002D97C00000000,
                             0x413921FC00000000, 0x4410000000000000, 0x7FF0000000000000};
  int r = 0;
  while (r < 6 && (b & 0x7FFFFFFFFFFFFFFF) >= bounds[r]) ++r;
  return r;
}
const char* const kRanges[] = {"|x| < 2^-27",
                               "2^-27 <= |x| < kReducedFrom",
                               "kReducedFrom <= |x| < 3pi/4 (small)",
                               "3pi/4 <= |x| < 1647100 (medium)",
                               "1647100 <= |x| < 2^66 (huge)",
                               "2^66 <= |x| <= max (huge)",
                               "inf, NaN"};

// Every input outside the window must give StrictMath's bits (for an infinity
// or a NaN: a NaN, the library's own NaN being checked above); inside it,
// StrictMath must give the high-word model's bits.  SinCos must match too.
void compare_with_strict_math(const char* fn, double (*f)(double), bool sine) {
  if (!vesk_test::oracle_available()) GTEST_SKIP() << "no Java runtime for the StrictMath oracle";
  const uint64_t seed = 20261222;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto xs = vesk_test::trig_inputs(seed);
  const auto expected = vesk_test::strict_math(fn, xs);
  ASSERT_EQ(xs.size(), expected.size());
  struct Count {
    size_t compared = 0, differ = 0, window = 0, window_differ = 0;
  };
  Count counts[7];
  size_t failures = 0, sincos_mismatch = 0, model_mismatch = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double x = val(xs[i]);
    const uint64_t got = bits(f(x));
    double s, c;
    vesk_scalar_SinCos(x, &s, &c);
    if (bits(sine ? s : c) != got && ++sincos_mismatch <= 10)
      ADD_FAILURE() << "sincos(" << show(xs[i]) << ") differs from " << fn;
    Count& k = counts[range_of(xs[i])];
    double model;
    if (in_cosine_kernel_window(x, sine, &model)) {
      ++k.window;
      if (got != expected[i]) ++k.window_differ;
      if (bits(model) != expected[i] && ++model_mismatch <= 10)
        ADD_FAILURE() << fn << "(" << show(xs[i]) << ") in the window\n  StrictMath " << show(expected[i])
                      << "\n  model      " << show(bits(model));
      continue;
    }
    const bool same = std::isfinite(x) ? got == expected[i] : (std::isnan(val(got)) && std::isnan(val(expected[i])));
    ++k.compared;
    if (same) continue;
    ++k.differ;
    if (++failures <= 10)
      ADD_FAILURE() << fn << "(" << show(xs[i]) << ")\n  StrictMath " << show(expected[i]) << "\n  vesk       "
                    << show(got);
  }
  std::printf("%s: %zu inputs\n", fn, xs.size());
  std::printf("  %-34s %9s %7s %14s %14s\n", "range", "compared", "differ", "kernel window", "window differ");
  for (size_t r = 0; r < 7; ++r)
    std::printf("  %-34s %9zu %7zu %14zu %14zu\n", kRanges[r], counts[r].compared, counts[r].differ,
                counts[r].window, counts[r].window_differ);
  EXPECT_EQ(0u, failures);
  EXPECT_EQ(0u, sincos_mismatch);
  EXPECT_EQ(0u, model_mismatch);
}

TEST(Sin, AgreesWithStrictMath) { compare_with_strict_math("sin", vesk_scalar_Sin, true); }
TEST(Cos, AgreesWithStrictMath) { compare_with_strict_math("cos", vesk_scalar_Cos, false); }

}  // namespace
