// Loops of trig_lanes_bench over n elements (n a multiple of 4); each returns
// the number of elements handed to the scalar path.
#pragma once

#include <cstddef>

namespace lanes_bench {

using Unary = size_t (*)(const double* x, double* out, size_t n);
using Pair = size_t (*)(const double* x, double* s, double* c, size_t n);

struct FourLanes {
  Unary sin, cos;
  Pair sincos;
  Unary atan;
  Unary sleef_sin, sleef_cos;
  Pair sleef_sincos;
  Unary sleef_atan;
};

extern const FourLanes kFourLanes;

}  // namespace lanes_bench
