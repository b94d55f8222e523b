// The explog tests' own tables and StrictMath differentials, with each call of
// an export answered through the lane kernels (VESK_TABLE_LANES lanes): the
// lane's result where the kernel computes it, the scalar export's where it
// reports the lane rare.  The test sources are compiled with the exports'
// names mapped to these.
#include <gtest/gtest.h>

#include "explog_lanes.h"

#define VESK_TABLE_CAT2(a, b) a##b
#define VESK_TABLE_CAT(a, b) VESK_TABLE_CAT2(a, b)
#define VESK_THROUGH_LANES VESK_TABLE_CAT(vesk_lanes_test::through_lanes_n, VESK_TABLE_LANES)

using vesk_lanes_test::Fn;

extern "C" double vesk_lanes_Exp(double x) { return VESK_THROUGH_LANES(Fn::exp, x, 0.0); }
extern "C" double vesk_lanes_Log(double x) { return VESK_THROUGH_LANES(Fn::log, x, 0.0); }
extern "C" double vesk_lanes_Power(double x, double y) { return VESK_THROUGH_LANES(Fn::pow, x, y); }

namespace {

class LevelOnThisCpu : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!vesk_lanes_test::level_available(VESK_TABLE_LANES)) GTEST_SKIP() << "lane level not on this CPU";
  }
};

const auto* const level_check = ::testing::AddGlobalTestEnvironment(new LevelOnThisCpu);

}  // namespace
