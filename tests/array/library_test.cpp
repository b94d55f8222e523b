// The shared library libvesk-array.so itself, under the level that
// VESK_ARRAY_LEVEL forces (ctest runs this once per level): each export over
// raw bit patterns against libvesk.so's scalar export, and the platform sqrt
// called once for each negative Sqrt element, in order, with the element.
// This executable defines sqrt, so the library's call into libm lands here.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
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

// The exports of one argument, with their scalar exports.
const struct {
  const char* name;
  void (*array)(const double*, double*, size_t);
  double (*scalar)(double);
} kUnary[] = {{"exp", vesk_array_Exp, vesk_scalar_Exp},    {"log", vesk_array_Log, vesk_scalar_Log},
              {"sqrt", vesk_array_Sqrt, vesk_scalar_Sqrt}, {"sin", vesk_array_Sin, vesk_scalar_Sin},
              {"cos", vesk_array_Cos, vesk_scalar_Cos},    {"atan", vesk_array_Atan, vesk_scalar_Atan},
              {"abs", vesk_array_Abs, vesk_scalar_Abs},    {"floor", vesk_array_Floor, vesk_scalar_Floor}};

TEST(ArrayLibrary, EveryExportIsTheScalarExportElementByElement) {
  const size_t n = 4099;
  const auto x = patterns(n, 1), y = patterns(n, 2);
  std::vector<double> r(n), c(n);
  for (const auto& f : kUnary) {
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

// An array of n doubles `offset` bytes past a 64-byte boundary, with a word
// of kGuard either side; read and written through memcpy.
class Unaligned {
 public:
  static constexpr uint64_t kGuard = 0x7FF4DEADBEEF0002;  // a signalling NaN no export returns
  Unaligned(size_t n, size_t offset) : storage_(8 * n + 144), n_(n) {
    const auto s = reinterpret_cast<uintptr_t>(storage_.data());
    a_ = storage_.data() + (64 - s % 64) % 64 + 8 + offset;
    put(-1, val(kGuard));
    put(n, val(kGuard));
  }
  double* p() { return reinterpret_cast<double*>(a_); }
  uint64_t get(ptrdiff_t i) const {
    uint64_t b;
    std::memcpy(&b, a_ + 8 * i, 8);
    return b;
  }
  void put(ptrdiff_t i, double v) { std::memcpy(a_ + 8 * i, &v, 8); }
  void fill(const std::vector<double>& v) {
    for (size_t i = 0; i < n_; ++i) put(i, v[i]);
  }
  bool guards_kept() const { return get(-1) == kGuard && get(n_) == kGuard; }

 private:
  std::vector<unsigned char> storage_;
  unsigned char* a_;
  size_t n_;
};

// Every export on arrays 1 to 7 bytes off the 8-byte grid (vesk_array.h
// promises any alignment), inputs and results alike, separate and in place,
// at lengths of whole vectors, of every tail, and one long.
TEST(ArrayLibrary, EveryExportAtEveryByteOffset) {
  const auto xv = patterns(1027, 3), yv = patterns(1027, 4);
  for (size_t offset = 1; offset < 8; ++offset)
    for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 1027})
      for (const bool in_place : {false, true}) {
        Unaligned x(n, offset), y(n, offset), r(n, offset), c(n, offset);
        Unaligned& out = in_place ? x : r;
        const auto where = [&](const char* name, size_t i) {
          return std::string(name) + ", offset " + std::to_string(offset) + ", n = " + std::to_string(n) +
                 (in_place ? ", in place" : ", separate") + ", element " + std::to_string(i);
        };
        for (const auto& f : kUnary) {
          x.fill(xv);
          f.array(x.p(), out.p(), n);
          for (size_t i = 0; i < n; ++i) ASSERT_EQ(bits(f.scalar(xv[i])), out.get(i)) << where(f.name, i);
          ASSERT_TRUE(out.guards_kept()) << where(f.name, n);
        }
        const struct {
          const char* name;
          void (*array)(const double*, const double*, double*, size_t);
          double (*scalar)(double, double);
        } binary[] = {{"pow", vesk_array_Power, vesk_scalar_Power}, {"mod", vesk_array_Mod, vesk_scalar_Mod}};
        for (const auto& f : binary) {
          x.fill(xv);
          y.fill(yv);
          f.array(x.p(), y.p(), out.p(), n);
          for (size_t i = 0; i < n; ++i) ASSERT_EQ(bits(f.scalar(xv[i], yv[i])), out.get(i)) << where(f.name, i);
          ASSERT_TRUE(out.guards_kept()) << where(f.name, n);
        }
        // In place, the sines over x.
        x.fill(xv);
        vesk_array_SinCos(x.p(), out.p(), c.p(), n);
        for (size_t i = 0; i < n; ++i) {
          double s, co;
          vesk_scalar_SinCos(xv[i], &s, &co);
          ASSERT_EQ(bits(s), out.get(i)) << where("sincos", i);
          ASSERT_EQ(bits(co), c.get(i)) << where("sincos", i);
        }
        ASSERT_TRUE(out.guards_kept() && c.guards_kept()) << where("sincos", n);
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
