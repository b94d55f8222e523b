// The trigonometric tests' own tables and StrictMath differentials
// (tests/trig), with each call of sin, cos, sincos or atan answered through the
// lane kernels at TRIG_TABLE_LANES lanes: the lane's result where the kernel
// computes it, the scalar export's where it hands the lane over.  The test
// sources are compiled with the exports' names mapped to the functions here.
#include <gtest/gtest.h>

#include <cstdint>

#include "trig_lanes.h"

#undef vesk_scalar_Sin
#undef vesk_scalar_Cos
#undef vesk_scalar_SinCos
#undef vesk_scalar_Atan
#include "vesk.h"

namespace {

const vesk_lanes_test::TrigLevel& level() {
  return TRIG_TABLE_LANES == 4 ? vesk_lanes_test::kTrigFourLanes : vesk_lanes_test::kTrigTwoLanes;
}

// x in every lane of one vector; lane 0's result, or the scalar export's.
double through(void (*kernel)(const double*, double*, uint8_t*, size_t), double (*scalar)(double), double x) {
  const double in[4] = {x, x, x, x};
  double out[4];
  uint8_t rare[4];
  kernel(in, out, rare, static_cast<size_t>(level().lanes));
  return rare[0] ? scalar(x) : out[0];
}

class LevelOnThisCpu : public ::testing::Environment {
 public:
  void SetUp() override {
    if (TRIG_TABLE_LANES == 4 && !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
  }
};

const auto* const level_check = ::testing::AddGlobalTestEnvironment(new LevelOnThisCpu);

}  // namespace

extern "C" double vesk_lanes_Sin(double x) { return through(level().sin, vesk_scalar_Sin, x); }
extern "C" double vesk_lanes_Cos(double x) { return through(level().cos, vesk_scalar_Cos, x); }
extern "C" double vesk_lanes_Atan(double x) { return through(level().atan, vesk_scalar_Atan, x); }

// The sine stored first, then the cosine, as the export does (one object for
// both ends as the cosine).
extern "C" void vesk_lanes_SinCos(double x, double* sine, double* cosine) {
  const double in[4] = {x, x, x, x};
  double s[4], c[4];
  uint8_t rare[4];
  level().sincos(in, s, c, rare, static_cast<size_t>(level().lanes));
  if (rare[0]) return vesk_scalar_SinCos(x, sine, cosine);
  *sine = s[0];
  *cosine = c[0];
}
