// Loops of trig_lanes_bench over n elements (n a multiple of 4); each returns
// the number of elements handed to the scalar path.  SLEEF's are at four
// lanes only.
#pragma once

#include <cstddef>

namespace lanes_bench {

using Unary = size_t (*)(const double* x, double* out, size_t n);
using Pair = size_t (*)(const double* x, double* s, double* c, size_t n);

struct Level {
  Unary sin, cos;
  Pair sincos;
  Unary atan;
  Unary sleef_sin, sleef_cos;
  Pair sleef_sincos;
  Unary sleef_atan;
};

extern const Level kTwoLanes;   // baseline flags
extern const Level kFourLanes;  // AVX2 without FMA

}  // namespace lanes_bench
