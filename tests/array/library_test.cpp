// The shared library libvesk-array.so itself, under the level that
// VESK_ARRAY_LEVEL forces (ctest runs this once per level): each export over
// raw bit patterns against libvesk.so's scalar export, and the platform sqrt
// called once for each negative Sqrt element, in order, with the element.
// This executable defines sqrt, so the library's call into libm lands here.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "bits.h"
#include "vesk.h"
#include "vesk_array.h"

namespace {
bool g_armed = false;
std::vector<uint64_t> g_calls;
}  // namespace

extern "C" double sqrt(double x) {
  if (g_armed) g_calls.push_back(std::bit_cast<uint64_t>(x));
  return __builtin_nan("");
}

namespace {

using vesk_test::bits;
using vesk_test::val;

std::vector<double> patterns(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> v(n);
  for (auto& x : v) {
    const uint64_t r = rng();
    // Half the patterns with an exponent near that of 1, where most work is.
    x = val(r & 1 ? r : (r & 0x800FFFFFFFFFFFFF) | ((0x3F0 + (r >> 56) % 0x20) << 52));
  }
  return v;
}

TEST(ArrayLibrary, EveryExportIsTheScalarExportElementByElement) {
  const size_t n = 4099;
  const auto x = patterns(n, 1), y = patterns(n, 2);
  std::vector<double> r(n), c(n);
  using U = void (*)(const double*, double*, size_t);
  const struct {
    const char* name;
    U array;
    double (*scalar)(double);
  } unary[] = {{"exp", vesk_array_Exp, vesk_scalar_Exp},    {"log", vesk_array_Log, vesk_scalar_Log},
               {"sqrt", vesk_array_Sqrt, vesk_scalar_Sqrt}, {"sin", vesk_array_Sin, vesk_scalar_Sin},
               {"cos", vesk_array_Cos, vesk_scalar_Cos},    {"atan", vesk_array_Atan, vesk_scalar_Atan},
               {"abs", vesk_array_Abs, vesk_scalar_Abs},    {"floor", vesk_array_Floor, vesk_scalar_Floor}};
  for (const auto& f : unary) {
    f.array(x.data() + 1, r.data(), n - 1);  // a start off the 16-byte grid
    for (size_t i = 0; i + 1 < n; ++i)
      ASSERT_EQ(bits(f.scalar(x[i + 1])), bits(r[i])) << f.name << " at " << i;
  }
  vesk_array_Power(x.data(), y.data(), r.data(), n);
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(bits(vesk_scalar_Power(x[i], y[i])), bits(r[i])) << "pow at " << i;
  vesk_array_Mod(x.data(), y.data(), r.data(), n);
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(bits(vesk_scalar_Mod(x[i], y[i])), bits(r[i])) << "mod at " << i;
  vesk_array_SinCos(x.data(), r.data(), c.data(), n);
  for (size_t i = 0; i < n; ++i) {
    double s, co;
    vesk_scalar_SinCos(x[i], &s, &co);
    ASSERT_EQ(bits(s), bits(r[i])) << "sincos at " << i;
    ASSERT_EQ(bits(co), bits(c[i])) << "sincos at " << i;
  }
}

TEST(ArrayLibrary, SqrtCallsThePlatformOnceForEachNegativeElement) {
  const std::vector<uint64_t> x = {0xBFF0000000000000, 0x4000000000000000, 0x8000000000000000, 0xFFF0000000000000,
                                   0x0000000000000000, 0xFFF0000000000001, 0x8000000000000001, 0x7FF0000000000000,
                                   0xC010000000000000};
  std::vector<uint64_t> expected_calls;
  for (uint64_t b : x)
    if (val(b) < 0.0) expected_calls.push_back(b);
  // Every length, so that each element falls in whole vectors and in tails.
  for (size_t n = 0; n <= x.size(); ++n) {
    std::vector<double> in(n), out(n);
    for (size_t i = 0; i < n; ++i) in[i] = val(x[i]);
    g_calls.clear();
    g_armed = true;
    vesk_array_Sqrt(in.data(), out.data(), n);
    g_armed = false;
    std::vector<uint64_t> want;
    for (size_t i = 0; i < n; ++i)
      if (in[i] < 0.0) want.push_back(x[i]);
    EXPECT_EQ(want, g_calls) << "n = " << n;
    for (size_t i = 0; i < n; ++i)
      EXPECT_EQ(in[i] < 0.0 ? 0xFFF8000000000000 : bits(vesk_scalar_Sqrt(in[i])), bits(out[i])) << i;
  }
  EXPECT_EQ(4u, expected_calls.size());
}

}  // namespace
