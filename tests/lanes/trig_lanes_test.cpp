// The sine, cosine, sincos and arctangent lane kernels at two and four lanes:
// every lane that a kernel does not hand to the scalar path is the scalar
// export's result bit for bit, and only the lanes the kernels cannot compute
// (|x| >= 1647100, infinities and NaNs for the sine and cosine; none for the
// arctangent) are handed over.
//
// Inputs: the seeded differential inputs of tests/trig, the campaign's quick
// inputs, the doubles nearest multiples of pi/2 and near the convergents, the
// thresholds of both routines a few ulps either side, NaN payloads, and
// millions of random values in [-pi/4, pi/4], [-pi, pi], [-1e6, 1e6],
// log-uniform up to 1e300 and as raw bit patterns.  The structured sets also
// run shuffled, so that every kind of lane meets every other in one vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The four-lane form in this baseline unit passes vectors without AVX: no
// call crosses a library boundary, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "array/lanes/lane.h"
#include "bits.h"
#include "half_pi_multiples.h"
#include "inputs.h"
#include "trig_inputs.h"
#include "trig_lanes.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

constexpr uint64_t kSeed = 20261223;

// Unoptimised builds (the sanitizer build) draw a sixteenth of the random and
// campaign inputs: every path and threshold is still there, and the lanes
// helpers, not inlined at -O0, cost some forty times more per element.
#if defined(__OPTIMIZE__)
constexpr size_t kDrawn = 1;
#else
constexpr size_t kDrawn = 16;
#endif

uint64_t abs_high(uint64_t b) { return (b >> 32) & 0x7FFFFFFF; }

// The lanes a sine or cosine kernel may hand over: |x| >= 1647100 (the high
// word above 0x413921FB), infinities and NaNs.
bool trig_may_be_rare(uint64_t b) { return abs_high(b) > 0x413921FB; }

struct Outcome {
  size_t elements = 0, rare = 0, differ = 0, wrongly_rare = 0;
};

void note(Outcome& o, const char* what, uint64_t x, uint64_t want, uint64_t got) {
  if (++o.differ <= 8)
    ADD_FAILURE() << what << " of " << show(x) << "\n  scalar " << show(want) << "\n  lanes  " << show(got);
}

// Runs every kernel of the level on xs (padded to whole vectors with zeros)
// and compares each lane with the scalar exports.
Outcome check(const vesk_lanes_test::TrigLevel& level, std::vector<uint64_t> xs, const std::string& set) {
  while (xs.size() % static_cast<size_t>(level.lanes) != 0) xs.push_back(0);
  const size_t n = xs.size();
  std::vector<double> x(n), a(n), b(n);
  std::vector<uint8_t> rare(n);
  for (size_t i = 0; i < n; ++i) x[i] = val(xs[i]);
  Outcome o;
  o.elements = n;
  const auto rare_ok = [&](size_t i, bool allowed, const char* what) {
    if (!rare[i]) return false;
    ++o.rare;
    if (!allowed && ++o.wrongly_rare <= 8) ADD_FAILURE() << what << " handed over " << show(xs[i]);
    return true;
  };

  level.sin(x.data(), a.data(), rare.data(), n);
  for (size_t i = 0; i < n; ++i) {
    if (rare_ok(i, trig_may_be_rare(xs[i]), "sin")) continue;
    const uint64_t want = bits(vesk_scalar_Sin(x[i]));
    if (bits(a[i]) != want) note(o, "sin", xs[i], want, bits(a[i]));
  }
  level.cos(x.data(), a.data(), rare.data(), n);
  for (size_t i = 0; i < n; ++i) {
    if (rare_ok(i, trig_may_be_rare(xs[i]), "cos")) continue;
    const uint64_t want = bits(vesk_scalar_Cos(x[i]));
    if (bits(a[i]) != want) note(o, "cos", xs[i], want, bits(a[i]));
  }
  level.sincos(x.data(), a.data(), b.data(), rare.data(), n);
  for (size_t i = 0; i < n; ++i) {
    if (rare_ok(i, trig_may_be_rare(xs[i]), "sincos")) continue;
    double s, c;
    vesk_scalar_SinCos(x[i], &s, &c);
    if (bits(a[i]) != bits(s)) note(o, "sincos (sine)", xs[i], bits(s), bits(a[i]));
    if (bits(b[i]) != bits(c)) note(o, "sincos (cosine)", xs[i], bits(c), bits(b[i]));
  }
  level.atan(x.data(), a.data(), rare.data(), n);
  for (size_t i = 0; i < n; ++i) {
    if (rare_ok(i, false, "atan")) continue;
    const uint64_t want = bits(vesk_scalar_Atan(x[i]));
    if (bits(a[i]) != want) note(o, "atan", xs[i], want, bits(a[i]));
  }
  std::printf("[ %s ] %s: %zu elements, %zu lanes handed over (of 4 functions), seed %llu\n", level.name,
              set.c_str(), n, o.rare, static_cast<unsigned long long>(kSeed));
  return o;
}

// A random set, whose lanes are mixed already.
void check_random(const vesk_lanes_test::TrigLevel& level, const std::vector<uint64_t>& xs, const std::string& set) {
  const Outcome o = check(level, xs, set);
  EXPECT_EQ(0u, o.differ) << set;
  EXPECT_EQ(0u, o.wrongly_rare) << set;
}

// A structured set as it comes and shuffled.
void check_both_orders(const vesk_lanes_test::TrigLevel& level, std::vector<uint64_t> xs, const std::string& set) {
  const Outcome in_order = check(level, xs, set);
  std::mt19937_64 rng(kSeed);
  std::shuffle(xs.begin(), xs.end(), rng);
  const Outcome shuffled = check(level, xs, set + ", shuffled");
  EXPECT_EQ(0u, in_order.differ + shuffled.differ) << set;
  EXPECT_EQ(0u, in_order.wrongly_rare + shuffled.wrongly_rare) << set;
}

// Each pattern with its neighbours up to `ulps` either side, both signs.
void add_around(std::vector<uint64_t>& out, uint64_t b, int ulps) {
  b &= 0x7FFFFFFFFFFFFFFF;
  for (int d = -ulps; d <= ulps; ++d) {
    const uint64_t v = b + static_cast<uint64_t>(static_cast<int64_t>(d));
    out.push_back(v);
    out.push_back(v | 0x8000000000000000);
  }
}

// The thresholds of the sine and cosine (B, 3pi/4, 1647100, the kernels'
// 2^-27, 0.3 and 0.78125, the high words shared with m pi/2) and of the
// arctangent (2^-29, 0.4375, 0.6875, 1.1875, 2.4375, 2^66 and its fixed
// points), zeros, subnormals, the largest finite, infinities and NaNs with
// payloads of either sign, quiet and signalling.
std::vector<uint64_t> hard_cases() {
  std::vector<uint64_t> h;
  for (uint64_t t : {0x3E40000000000000ull, 0x3FD3333300000000ull, 0x3FE9000000000000ull, 0x3FE9000100000000ull,
                     0x3FE921FC00000000ull, 0x3FF921FB00000000ull, 0x3FF921FC00000000ull, 0x4002D97C00000000ull,
                     0x413921FB00000000ull, 0x413921FC00000000ull, 0x3E20000000000000ull, 0x3FDC000000000000ull,
                     0x3FE6000000000000ull, 0x3FF3000000000000ull, 0x4003800000000000ull, 0x4410000000000000ull,
                     0x3FE0000000000000ull, 0x3FF0000000000000ull, 0x3FF8000000000000ull, 0x0010000000000000ull,
                     0x7FF0000000000000ull})
    add_around(h, t, 4);
  // Just below B and the ends of the reductions' ranges, from below.
  for (uint64_t t : {0x3FE921FBFFFFFFFFull, 0x4002D97BFFFFFFFFull, 0x413921FBFFFFFFFFull, 0x7FEFFFFFFFFFFFFFull})
    add_around(h, t, 4);
  // Plain values of the scalar tables: 0.25, 0.3, 2, 10, 1e6, 1e22.
  for (uint64_t t : {0x3FD0000000000000ull, 0x3FD3333333333333ull, 0x4000000000000000ull, 0x4024000000000000ull,
                     0x412E848000000000ull, 0x4480F0CF064DD592ull})
    add_around(h, t, 4);
  add_around(h, 0, 4);  // zeros and the smallest subnormals
  for (uint64_t nan : {0x7FF8000000000000ull, 0x7FF0000000000001ull, 0x7FF4000000000123ull, 0x7FFFFFFFFFFFFFFFull,
                       0x7FF8000000000001ull, 0x7FF00000FFFFFFFFull})
    h.insert(h.end(), {nan, nan | 0x8000000000000000});
  return h;
}

// The doubles nearest m pi/2 with 8 ulps either side (the first stage loses
// from about 49 bits to all of them): every m up to 4096 and seeded m up to
// 2^20; and the doubles closest to a multiple of pi/2 at every
// exponent of the medium range and well beyond.
std::vector<uint64_t> near_multiples() {
  std::vector<uint64_t> h;
  for (uint64_t m = 1; m <= 4096; ++m) add_around(h, vesk_test::nearest_multiple(m), 8);
  // pi/2 itself: the small range's three-part subtraction, up to 49 bits lost
  add_around(h, vesk_test::nearest_multiple(1), 64);
  std::mt19937_64 rng(kSeed);
  for (int i = 0; i < 20000; ++i) add_around(h, vesk_test::nearest_multiple(1 + rng() % (uint64_t{1} << 20)), 8);
  for (const auto& m : vesk_test::convergent_multiples(-60, 200, 4)) add_around(h, m.x, 2);
  // Below 32 pi/2 the second stage is tried only where x shares its high word
  // with m pi/2: the doubles just outside that high word lose up to 22 bits
  // and still keep the first stage.
  for (uint64_t m = 2; m < 32; ++m) {
    const uint64_t high = vesk_test::nearest_multiple(m) >> 32;
    for (uint64_t w : {high - 1, high + 1}) {
      add_around(h, (w << 32) | 0xFFFFFFFF, 64);
      add_around(h, w << 32, 64);
      for (int i = 0; i < 2000; ++i) add_around(h, (w << 32) | (rng() & 0xFFFFFFFF), 0);
    }
  }
  return h;
}

std::vector<uint64_t> uniform(double lo, double hi, size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(lo, hi);
  std::vector<uint64_t> v(count);
  for (auto& b : v) b = bits(u(rng));
  return v;
}

// |x| log-uniform from 2^-30 to 1e300, either sign.
std::vector<uint64_t> log_uniform(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> e(-30.0, std::log2(1e300));
  std::vector<uint64_t> v(count);
  for (auto& b : v) {
    const uint64_t magnitude = bits(std::exp2(e(rng)));
    b = magnitude | (rng() & 0x8000000000000000);
  }
  return v;
}

std::vector<uint64_t> raw_bits(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> v(count);
  for (auto& b : v) b = rng();
  return v;
}

// The campaign's quick inputs of one function, fixed and drawn.
std::vector<uint64_t> campaign(const std::string& fn) {
  std::vector<uint64_t> v;
  vesk_campaign::Rng rng(kSeed);
  for (const auto& r : vesk_campaign::ranges_for(fn, false)) {
    vesk_campaign::Batch b = r.fixed;
    if (r.draw) r.draw(rng, r.count / kDrawn, b);
    v.insert(v.end(), b.xs.begin(), b.xs.end());
  }
  return v;
}

// lane.h's truncation, on which the reduction's n rests: every lane below 2^31
// in magnitude is truncated exactly whatever its neighbours hold, and a lane
// out of that range (2^31 and beyond, infinities, NaNs) gives the value of
// the form compiled, never the result of an undefined conversion: -2^31 from
// the SSE2 conversion (two lanes here), +0 from the portable form (four lanes
// in this baseline translation unit).
template <class D>
void check_truncation(uint64_t out_of_range_result) {
  const std::vector<double> in_range = {0.5, 1.75, 3.0, 1e9 + 0.5, 2147483647.75, -2147483647.5, -2.5, 65536.0};
  const std::vector<double> out_of_range = {2147483648.0, -2147483649.0, 1e300, -1e300,
                                            val(0x7FF0000000000000), val(0xFFF0000000000000),
                                            val(0x7FF8000000000000), val(0xFFF4000000000001)};
  constexpr int n = vesk::lanes::lane_count<D>;
  for (double good : in_range) {
    for (double bad : out_of_range) {
      for (int at = 0; at < n; ++at) {
        D v;
        for (int i = 0; i < n; ++i) v[i] = i == at ? bad : good;
        const D t = vesk::lanes::trunc_to_integral(v);
        for (int i = 0; i < n; ++i) {
          const uint64_t want = i == at ? out_of_range_result : bits(static_cast<double>(static_cast<int32_t>(good)));
          EXPECT_EQ(want, bits(t[i])) << n << " lanes, lane " << i << " of " << show(bits(v[i])) << " beside "
                                      << show(bits(i == at ? good : bad)) << ": got " << show(bits(t[i]));
        }
      }
    }
  }
}

TEST(LaneTruncation, ExactInRangeAndDefinedBeyond) {
  check_truncation<vesk::lanes::Lanes<2>::D>(0xC1E0000000000000);  // -2^31
#if !defined(__AVX__)
  check_truncation<vesk::lanes::Lanes<4>::D>(0);
#endif
}

// lane.h's mask family on every pattern of lanes, from signed comparisons and
// as unsigned masks: lane_signs and any_lane give the lanes set, select the
// lanes of a where they are set and of b elsewhere (NaN payloads kept), at two
// lanes (SSE2) and at four (the portable form in this baseline unit).
template <class D>
void check_masks() {
  using vesk::lanes::I_of;
  using vesk::lanes::U_of;
  constexpr int n = vesk::lanes::lane_count<D>;
  for (unsigned pattern = 0; pattern < (1u << n); ++pattern) {
    D x, a, b;
    for (int i = 0; i < n; ++i) {
      x[i] = (pattern >> i) & 1 ? -1.0 : 1.0;
      a[i] = val(0x7FF8000000000000 + 2 * i + 1);
      b[i] = val(0xFFF4000000000000 + 2 * i + 2);
    }
    const I_of<D> comparison = x < vesk::constant<D>(0.0);
    const U_of<D> mask = vesk::lanes::mask_of<D>(comparison);
    EXPECT_EQ(pattern, vesk::lanes::lane_signs(comparison)) << n << " lanes, signed";
    EXPECT_EQ(pattern, vesk::lanes::lane_signs(mask)) << n << " lanes, unsigned";
    EXPECT_EQ(pattern != 0, vesk::lanes::any_lane(comparison)) << n << " lanes, pattern " << pattern;
    const D from_signed = vesk::lanes::select(comparison, a, b);
    const D from_unsigned = vesk::lanes::select(mask, a, b);
    for (int i = 0; i < n; ++i) {
      const uint64_t want = bits((pattern >> i) & 1 ? a[i] : b[i]);
      EXPECT_EQ(want, bits(from_signed[i])) << n << " lanes, pattern " << pattern << ", lane " << i;
      EXPECT_EQ(want, bits(from_unsigned[i])) << n << " lanes, pattern " << pattern << ", lane " << i;
    }
  }
}

TEST(LaneMasks, SignedAndUnsignedMasksTestAndChooseTheirLanes) {
  check_masks<vesk::lanes::Lanes<2>::D>();
#if !defined(__AVX__)
  check_masks<vesk::lanes::Lanes<4>::D>();
#endif
}

// The level with this many lanes (2 or 4), parameter of the tests.
class TrigLanes : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == 4 && !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
  }
  const vesk_lanes_test::TrigLevel& level() const {
    return GetParam() == 4 ? vesk_lanes_test::kTrigFourLanes : vesk_lanes_test::kTrigTwoLanes;
  }
};

TEST_P(TrigLanes, HardCases) {
  check_both_orders(level(), hard_cases(), "thresholds, zeros, subnormals, infinities, NaNs");
  check_both_orders(level(), near_multiples(), "near multiples of pi/2");
}

TEST_P(TrigLanes, DifferentialInputs) {
  check_both_orders(level(), vesk_test::trig_inputs(kSeed), "trig differential inputs");
}

TEST_P(TrigLanes, CampaignInputs) {
  check_both_orders(level(), campaign("sin"), "campaign sin/cos/sincos");
  check_both_orders(level(), campaign("atan"), "campaign atan");
}

TEST_P(TrigLanes, RandomRanges) {
  const double pi = val(0x400921FB54442D18);
  check_random(level(), uniform(-pi / 4, pi / 4, 4000000 / kDrawn, kSeed + 1), "[-pi/4, pi/4]");
  check_random(level(), uniform(-pi, pi, 4000000 / kDrawn, kSeed + 2), "[-pi, pi]");
  check_random(level(), uniform(-1e6, 1e6, 4000000 / kDrawn, kSeed + 3), "[-1e6, 1e6]");
  check_random(level(), uniform(-10, 10, 2000000 / kDrawn, kSeed + 4), "[-10, 10]");
  check_random(level(), log_uniform(2000000 / kDrawn, kSeed + 5), "log-uniform to 1e300");
  check_random(level(), raw_bits(2000000 / kDrawn, kSeed + 6), "raw bit patterns");
}

INSTANTIATE_TEST_SUITE_P(Levels, TrigLanes, ::testing::Values(2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Lanes"; });

}  // namespace
