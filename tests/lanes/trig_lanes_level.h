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

// A vector with rare lanes goes through the kernel's huge form, where it has
// one (Again), as the array library's fix_rare does; the lanes that form
// returns are the ones handed to the scalar path.
template <unsigned (*F)(D, D*), unsigned (*Again)(D, D*) = nullptr>
void one(const double* x, double* out, uint8_t* rare, size_t count) {
  for (size_t i = 0; i < count; i += kN) {
    const D v = vesk::lanes::load<D>(x + i);
    D r;
    unsigned mask = F(v, &r);
    if constexpr (Again != nullptr) {
      if (mask != 0) mask &= Again(v, &r);
    }
    mark(mask, rare + i);
    vesk::lanes::store(out + i, r);
  }
}

void sincos(const double* x, double* s, double* c, uint8_t* rare, size_t count) {
  for (size_t i = 0; i < count; i += kN) {
    const D v = vesk::lanes::load<D>(x + i);
    D vs, vc;
    unsigned mask = vesk::lanes::sincos(v, &vs, &vc);
    if (mask != 0) mask &= vesk::lanes::sincos_huge(v, &vs, &vc);
    mark(mask, rare + i);
    vesk::lanes::store(s + i, vs);
    vesk::lanes::store(c + i, vc);
  }
}

}  // namespace
