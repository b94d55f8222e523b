// The quick campaign's inputs (every range of every function: the special
// classes, thresholds, hard cases and seeded draws) through every array level
// as long runs of consecutive arrays of random lengths, starts and
// placements, each element compared with the scalar export.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "array_check.h"
#include "inputs.h"

namespace {

using vesk_array_test::Function;

// Under the sanitizers, every kSanitizedStride-th input of each range.
constexpr size_t kStride = vesk_array_test::kSanitizedStride;

vesk_campaign::Batch every(size_t stride, const vesk_campaign::Batch& b) {
  if (stride == 1) return b;
  vesk_campaign::Batch r;
  for (size_t i = 0; i < b.size(); i += stride) {
    if (b.ys.empty()) r.add(b.xs[i]);
    else r.add(b.xs[i], b.ys[i]);
  }
  return r;
}

class CampaignInputs : public ::testing::TestWithParam<const char*> {};

TEST_P(CampaignInputs, EveryElementAtEveryLevelIsTheScalarExport) {
  const Function* f = nullptr;
  for (const Function& g : vesk_array_test::functions())
    if (std::string(g.name) == GetParam()) f = &g;
  ASSERT_NE(f, nullptr);
  std::mt19937_64 rng(0xA77A7);
  size_t compared = 0;
  for (const auto& range : vesk_campaign::ranges_for(f->name, false)) {
    vesk_campaign::Batch b;
    if (range.float32) vesk_campaign::float32_block(0x3F000000, 1 << 16, b);
    else if (range.draw) range.draw(rng, range.count, b);
    else b = range.fixed;
    b = every(kStride, b);
    ASSERT_FALSE(b.xs.empty()) << range.name;
    if (f->arity == 2) ASSERT_EQ(b.xs.size(), b.ys.size()) << range.name;
    for (const auto* level : vesk_array_test::levels()) {
      const auto faults = vesk_array_test::run_in_pieces(*level, *f, b.xs, b.ys, rng);
      EXPECT_TRUE(faults.empty()) << range.name << ": " << faults.size() << " faulty arrays, the first: "
                                  << faults.front();
    }
    compared += b.size();
  }
  EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(Array, CampaignInputs,
                         ::testing::Values("exp", "log", "pow", "sqrt", "sin", "cos", "sincos", "atan", "abs",
                                           "floor", "mod"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
