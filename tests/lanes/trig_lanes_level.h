// The body of one level of trig_lanes.h: included by the translation unit
// that is compiled for that level, with TRIG_LANES_N lanes.
#include <cstring>

#include "array/lanes/atan.h"
#include "array/lanes/sincos.h"
#include "trig_lanes.h"

namespace {

using D = vesk::lanes::Lanes<TRIG_LANES_N>::D;
constexpr size_t kN = TRIG_LANES_N;

void mark(unsigned mask, uint8_t* rare) {
  for (size_t j = 0; j < kN; ++j) rare[j] = static_cast<uint8_t>((mask >> j) & 1);
}

template <unsigned (*F)(D, D*)>
void one(const double* x, double* out, uint8_t* rare, size_t count) {
  for (size_t i = 0; i < count; i += kN) {
    D r;
    mark(F(vesk::lanes::load<D>(x + i), &r), rare + i);
    vesk::lanes::store(out + i, r);
  }
}

void sincos(const double* x, double* s, double* c, uint8_t* rare, size_t count) {
  for (size_t i = 0; i < count; i += kN) {
    D vs, vc;
    mark(vesk::lanes::sincos(vesk::lanes::load<D>(x + i), &vs, &vc), rare + i);
    vesk::lanes::store(s + i, vs);
    vesk::lanes::store(c + i, vc);
  }
}

}  // namespace
