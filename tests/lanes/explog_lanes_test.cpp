// The exp, log and power lane kernels, at 2 lanes (SSE2) and at 4 (AVX2 when
// the CPU has it): every lane that the kernel does not report rare holds the
// scalar export's bits, on random bit patterns, random values in each
// function's domain, the thresholds of the kernels' masks and the campaign's
// input ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "explog_lanes.h"
#if defined(VESK_LANES_CAMPAIGN_INPUTS)
#include "inputs.h"
#endif

namespace {

using vesk_lanes_test::Fn;
using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

constexpr uint64_t kSign = 0x8000000000000000;
constexpr uint64_t kSeed = 20261223;

struct Inputs {
  std::vector<uint64_t> xs, ys;
  void add(uint64_t x) { xs.push_back(x); }
  void add(uint64_t x, uint64_t y) {
    xs.push_back(x);
    ys.push_back(y);
  }
};

const char* name_of(Fn fn) {
  switch (fn) {
    case Fn::exp: return "exp";
    case Fn::log: return "log";
    case Fn::pow: return "pow";
    case Fn::pow_vectors: return "pow_vectors";
  }
  return "";
}

class Lanes : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!vesk_lanes_test::level_available(GetParam())) GTEST_SKIP() << GetParam() << " lanes: not on this CPU";
  }

  // Every lane not reported rare equals the scalar export; returns the
  // fraction of rare lanes.
  double expect_scalar_bits(Fn fn, const std::string& what, const Inputs& in) {
    const bool two = fn == Fn::pow || fn == Fn::pow_vectors;
    const uint64_t* ys = two ? in.ys.data() : nullptr;
    if (two) EXPECT_EQ(in.xs.size(), in.ys.size());
    const auto o = GetParam() == 2 ? vesk_lanes_test::check_n2(fn, in.xs.data(), ys, in.xs.size())
                                   : vesk_lanes_test::check_n4(fn, in.xs.data(), ys, in.xs.size());
    const double rare = static_cast<double>(o.rare) / static_cast<double>(o.rare + o.compared);
    std::printf("%d lanes, %s, %s: %llu lanes compared, %.4f%% rare, %llu differ\n", GetParam(), name_of(fn),
                what.c_str(), static_cast<unsigned long long>(o.compared), 100.0 * rare,
                static_cast<unsigned long long>(o.mismatches));
    EXPECT_EQ(0u, o.mismatches) << name_of(fn) << ", " << what;
    for (const auto& m : o.first)
      ADD_FAILURE() << name_of(fn) << " " << what << ": x " << show(m.x) << (two ? " y " + show(m.y) : "")
                    << "\n  lanes  " << show(m.kernel) << "\n  scalar " << show(m.scalar);
    EXPECT_EQ(0u, o.stray_bits) << "rare mask with bits beyond the lane count";
    return rare;
  }

  // pow one vector at a time and eight at a time (pow_vectors).
  double expect_pow_bits(const std::string& what, const Inputs& in) {
    expect_scalar_bits(Fn::pow_vectors, what, in);
    return expect_scalar_bits(Fn::pow, what, in);
  }
};

std::mt19937_64 rng_for(const char* what) {
  std::printf("seed %llu (%s)\n", static_cast<unsigned long long>(kSeed), what);
  return std::mt19937_64(kSeed ^ std::hash<std::string>{}(what));
}

uint64_t in_binade(std::mt19937_64& r, int64_t biased, bool negative) {
  return (negative ? kSign : 0) | (static_cast<uint64_t>(biased) << 52) | (r() & 0x000FFFFFFFFFFFFF);
}
double uniform(std::mt19937_64& r, double a, double b) { return std::uniform_real_distribution<double>(a, b)(r); }

// The doubles within k ulps of each side of a high-word boundary: around
// (hw, 0) and (hw - 1, 0xFFFFFFFF), both signs.
void around_high_word(Inputs& in, uint64_t hw, int k) {
  for (uint64_t s : {uint64_t{0}, kSign})
    for (int d = -k; d <= k; ++d) in.add(((hw << 32) + static_cast<uint64_t>(static_cast<int64_t>(d))) | s);
}

// Special values: zeros, subnormals, the normal extremes, infinities, quiet
// and signalling NaNs with payloads, both signs.
std::vector<uint64_t> specials() {
  const uint64_t mags[] = {0x0000000000000000, 0x0000000000000001, 0x000FFFFFFFFFFFFF, 0x0000000100000000,
                           0x0010000000000000, 0x0010000000000001, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000,
                           0x7FF8000000000000, 0x7FF8000000000123, 0x7FF0000000000001, 0x7FF4000000000000,
                           0x7FF7FFFFFFFFFFFF, 0x7FF0000100000000, 0x7FFFFFFFFFFFFFFF, 0x3FF0000000000000,
                           0x3FE0000000000000, 0x4000000000000000, 0x4008000000000000, 0x3FEFFFFFFFFFFFFF,
                           0x3FF0000000000001};
  std::vector<uint64_t> v;
  for (uint64_t m : mags) {
    v.push_back(m);
    v.push_back(m | kSign);
  }
  return v;
}

TEST_P(Lanes, RandomBitPatterns) {
  auto r = rng_for("bit patterns");
  Inputs one, two;
  for (int i = 0; i < 4000000; ++i) one.add(r());
  for (int i = 0; i < 4000000; ++i) two.add(r(), r());
  expect_scalar_bits(Fn::exp, "random bit patterns", one);
  expect_scalar_bits(Fn::log, "random bit patterns", one);
  expect_scalar_bits(Fn::pow, "random bit patterns", two);
}

// Values where the functions have finite, normal results: nearly every lane is
// computed by the kernel, not handed back.
TEST_P(Lanes, RandomValuesInTheDomains) {
  auto r = rng_for("domains");
  Inputs e, l, p;
  for (int i = 0; i < 2000000; ++i) e.add(bits(uniform(r, -708.0, 709.0)));
  for (int i = 0; i < 1000000; ++i) e.add(in_binade(r, 1023 - 40 + static_cast<int64_t>(r() % 50), r() & 1));
  for (int i = 0; i < 1000000; ++i) e.add(bits(uniform(r, -2.0, 2.0)));
  EXPECT_LT(expect_scalar_bits(Fn::exp, "values", e), 0.01);

  for (int i = 0; i < 2000000; ++i) l.add(in_binade(r, 1 + static_cast<int64_t>(r() % 2046), false));
  for (int i = 0; i < 2000000; ++i) l.add(bits(uniform(r, 0.5, 2.0)));
  EXPECT_LT(expect_scalar_bits(Fn::log, "values", l), 0.01);

  for (int i = 0; i < 2000000; ++i) p.add(bits(uniform(r, 0.1, 10.0)), bits(uniform(r, -50.0, 50.0)));
  // Any positive normal base, the exponent scaled so that results span the
  // whole range and pass its ends.
  for (int i = 0; i < 2000000; ++i) {
    const uint64_t x = in_binade(r, 1 + static_cast<int64_t>(r() % 2046), false);
    const double l2 = std::fabs(std::log2(val(x)));
    p.add(x, bits(uniform(r, -1100.0, 1100.0) / (l2 < 1.0 ? 1.0 : l2)));
  }
  EXPECT_LT(expect_pow_bits("values", p), 0.05);

  // Negative bases: integer exponents, odd and even (computed but for the
  // exponents 0, +-1, +-2 and the other powers of two, 13 in 121); large
  // integers up to 2^31 and beyond on bases near -1; exponents just off an
  // integer (rare).
  Inputs n, large, off;
  for (int i = 0; i < 1000000; ++i) {
    const double x = -uniform(r, 0.1, 10.0);
    const double y = static_cast<double>(static_cast<int64_t>(r() % 121) - 60);
    n.add(bits(x), bits(y));
    off.add(bits(x), bits(y) + 1);
    const double big = static_cast<double>(static_cast<int64_t>(r() % (uint64_t{1} << 32)) - (int64_t{1} << 31));
    large.add(bits(-1.0 - uniform(r, -1e-9, 1e-9)), bits(big));
  }
  EXPECT_LT(expect_pow_bits("negative bases, integer exponents", n), 0.12);
  EXPECT_LT(expect_pow_bits("bases near -1, large integer exponents", large), 0.01);
  expect_scalar_bits(Fn::pow, "negative bases, exponents off an integer", off);
}

// Each threshold of the kernels' masks, a few ulps either side.
TEST_P(Lanes, Thresholds) {
  auto r = rng_for("thresholds");
  Inputs e;
  // 2^-28, ln2/2, 1.5 ln2, 709.78, the last k >= -1021 near -708.04.
  for (uint64_t hw : {0x3E300000u, 0x3FD62E43u, 0x3FF0A2B2u, 0x40862E42u, 0x40862E43u}) around_high_word(e, hw, 64);
  for (uint64_t t : {0xC086232BDD7ABCD2ull, 0x40862E42FEFA39EFull, 0xC0874910D52D3051ull})
    for (int d = -64; d <= 64; ++d) e.add(t + static_cast<uint64_t>(static_cast<int64_t>(d)));
  for (uint64_t s : specials()) e.add(s);
  expect_scalar_bits(Fn::exp, "thresholds and specials", e);

  Inputs l;
  // Where 1 + f crosses sqrt(2) (m = 0x6A09E), the ends of the hfsq range
  // (0x6147A, 0x6B851), within 2^-20 of a power of two, at the subnormal edge.
  for (int64_t biased : {int64_t{1}, int64_t{2}, int64_t{1022}, int64_t{1023}, int64_t{1024}, int64_t{2046}})
    for (uint64_t m : {0x6A09Eu, 0x6A09Fu, 0x6147Au, 0x6B851u, 0x6B852u, 0x00001u, 0x00002u, 0x00003u, 0x00000u,
                       0xFFFFFu, 0xFFFFEu, 0xFFFFDu})
      around_high_word(l, (static_cast<uint64_t>(biased) << 20) | m, 8);
  for (int64_t biased = 1; biased <= 2046; ++biased)
    for (int d = -4; d <= 4; ++d) l.add((static_cast<uint64_t>(biased) << 52) + static_cast<uint64_t>(int64_t{d}));
  for (uint64_t s : specials()) l.add(s);
  expect_scalar_bits(Fn::log, "thresholds and specials", l);

  Inputs p;
  // Results near overflow, the normal edge, underflow and |y log2 x| = 0.5,
  // 1.5: y = z / log2(x) and its neighbours, for assorted bases.
  for (double x : {2.0, 0.5, 3.0, 10.0, 0.1, 1.5, 1.0000001, 0.9999999, 1e300, 1e-300, 2.2250738585072014e-308}) {
    for (double z : {1024.0, 1023.99999999, 1023.5, -1021.5, -1022.0, -1022.5, -1074.0, -1074.5, -1075.0, -1075.5,
                     0.5, -0.5, 1.5, -1.5, 1e-10}) {
      const uint64_t y = bits(z / std::log2(x));
      for (int d = -16; d <= 16; ++d) p.add(bits(x), y + static_cast<uint64_t>(static_cast<int64_t>(d)));
    }
  }
  // The log2 split at sqrt(3/2) and sqrt(3), x near 1, y near 2^31 and beyond.
  for (uint64_t hw : {0x3FF3988Eu, 0x3FF3988Fu, 0x3FFBB679u, 0x3FFBB67Au, 0x3FEFFFFFu, 0x3FF00000u, 0x3FF00001u,
                      0x00100000u, 0x7FEFFFFFu}) {
    Inputs xs;
    around_high_word(xs, hw, 4);
    for (uint64_t x : xs.xs)
      for (int i = 0; i < 8; ++i) p.add(x, bits(uniform(r, -3000.0, 3000.0)));
  }
  {
    Inputs ys;
    for (uint64_t hw : {0x41E00000u, 0x41E00001u, 0x43F00000u, 0x43F00001u, 0x43400000u}) around_high_word(ys, hw, 4);
    for (uint64_t y : ys.xs)
      for (double x : {0.5, 0.9999999999, 0.99999999999999989, 1.0000000000000002, 1.0000000001, 2.0, -2.0, -0.5})
        p.add(bits(x), y);
  }
  // Special pairs: every special base against every special exponent and the
  // exponents with rules of their own.
  std::vector<uint64_t> ys = specials();
  for (double y : {0.5, -0.5, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 0.25, 1e10, 1e20, -1e20, 9007199254740993.0,
                   2147483648.0, 2147485696.0, 4294967297.0})
    ys.push_back(bits(y));
  std::vector<uint64_t> xs = specials();
  for (double x : {-2.0, -0.5, -3.0, -1e-300, -1e300, 0.5, 3.0, 10.0}) xs.push_back(bits(x));
  for (uint64_t x : xs)
    for (uint64_t y : ys) p.add(x, y);
  expect_pow_bits("thresholds and special pairs", p);
}

#if defined(VESK_LANES_CAMPAIGN_INPUTS)
// The quick campaign's ranges of each function, drawn with its generators.
TEST_P(Lanes, CampaignInputs) {
  for (Fn fn : {Fn::exp, Fn::log, Fn::pow}) {
    for (const auto& range : vesk_campaign::ranges_for(name_of(fn), false)) {
      if (range.float32) continue;
      vesk_campaign::Batch b = range.fixed;
      if (range.draw) {
        vesk_campaign::Rng rng(kSeed ^ std::hash<std::string>{}(range.name));
        range.draw(rng, range.count, b);
      }
      Inputs in{b.xs, b.ys};
      if (in.xs.empty()) continue;
      if (fn == Fn::pow)
        expect_pow_bits("campaign " + range.name, in);
      else
        expect_scalar_bits(fn, "campaign " + range.name, in);
    }
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Levels, Lanes, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "lanes"; });

}  // namespace
