// The vesk loops of trig_lanes_bench at LANES_N lanes: the kernels, their rare
// lanes through the scalar exports as the array library does.  Included by
// the translation unit of each level.
#include <cstddef>

#include "array/lanes/atan.h"
#include "array/lanes/sincos.h"
#include "lanes_bench.h"
#include "vesk.h"

namespace {

using D = vesk::lanes::Lanes<LANES_N>::D;
constexpr size_t kN = LANES_N;

template <unsigned (*F)(D, D*), double (*S)(double)>
size_t unary(const double* x, double* out, size_t n) {
  size_t rare = 0;
  for (size_t i = 0; i < n; i += kN) {
    D r;
    unsigned m = F(vesk::lanes::load<D>(x + i), &r);
    vesk::lanes::store(out + i, r);
    if (m != 0) [[unlikely]] {
      for (int j = 0; j < static_cast<int>(kN); ++j)
        if (m & (1u << j)) out[i + j] = S(x[i + j]), ++rare;
    }
  }
  return rare;
}

size_t sincos(const double* x, double* s, double* c, size_t n) {
  size_t rare = 0;
  for (size_t i = 0; i < n; i += kN) {
    D vs, vc;
    unsigned m = vesk::lanes::sincos(vesk::lanes::load<D>(x + i), &vs, &vc);
    vesk::lanes::store(s + i, vs);
    vesk::lanes::store(c + i, vc);
    if (m != 0) [[unlikely]] {
      for (int j = 0; j < static_cast<int>(kN); ++j)
        if (m & (1u << j)) vesk_scalar_SinCos(x[i + j], s + i + j, c + i + j), ++rare;
    }
  }
  return rare;
}

}  // namespace
