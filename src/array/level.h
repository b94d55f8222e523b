// One lane level's table of entry points, from the lane kernels over D.
// Included by the translation unit of each level, which compiles it with the
// level's instruction set (lanes2.cpp, lanes4.cpp).
#pragma once

#include "array/apply.h"
#include "array/lanes/atan.h"
#include "array/lanes/basic.h"
#include "array/lanes/exp.h"
#include "array/lanes/lane.h"
#include "array/lanes/log.h"
#include "array/lanes/mod.h"
#include "array/lanes/pow.h"
#include "array/lanes/sincos.h"
#include "array/levels.h"
#include "vesk.h"

namespace vesk::array {

// Internal linkage for everything this header defines that does not depend on
// the lane type: each level's translation unit keeps its own copy, compiled
// with its own instruction set, and the linker never folds a four-lane copy
// into the two-lane level (see the weak-symbol check of the ABI guard).
namespace {

// The kernel of each function with the scalar function for its rare lanes.
#define VESK_ARRAY_UNARY(Name, kernel, scalar_fn)                               \
  struct Name {                                                                 \
    template <class D>                                                          \
    unsigned operator()(D x, D* out) const { return lanes::kernel<D>(x, out); } \
    static double scalar(double x) { return scalar_fn(x); }                     \
  };
VESK_ARRAY_UNARY(ExpK, exp, vesk_scalar_Exp)
VESK_ARRAY_UNARY(LogK, log, vesk_scalar_Log)
VESK_ARRAY_UNARY(SqrtK, sqrt, vesk_scalar_Sqrt)
VESK_ARRAY_UNARY(SinK, sin, vesk_scalar_Sin)
VESK_ARRAY_UNARY(CosK, cos, vesk_scalar_Cos)
VESK_ARRAY_UNARY(AtanK, atan, vesk_scalar_Atan)
VESK_ARRAY_UNARY(AbsK, abs, vesk_scalar_Abs)
VESK_ARRAY_UNARY(FloorK, floor, vesk_scalar_Floor)
#undef VESK_ARRAY_UNARY

struct PowK {
  template <class D>
  unsigned operator()(D x, D y, D* out) const { return lanes::pow<D>(x, y, out); }
  template <int B, class D>
  static void block(const D* x, const D* y, D* out, unsigned* rare) { lanes::pow_vectors<D, B>(x, y, out, rare); }
  static double scalar(double x, double y) { return vesk_scalar_Power(x, y); }
};
struct ModK {
  template <class D>
  unsigned operator()(D x, D y, D* out) const { return lanes::mod<D>(x, y, out); }
  static double scalar(double x, double y) { return vesk_scalar_Mod(x, y); }
};
struct SinCosK {
  template <class D>
  unsigned operator()(D x, D* s, D* c) const { return lanes::sincos<D>(x, s, c); }
  static void scalar(double x, double* s, double* c) { vesk_scalar_SinCos(x, s, c); }
};

}  // namespace

template <class D>
constexpr Level lane_level(const char* name) {
  return {name,
          map_unary<D, ExpK>,   map_unary<D, LogK>,    map_unary<D, SqrtK>,  map_unary<D, SinK>,
          map_unary<D, CosK>,   map_unary<D, AtanK>,   map_unary<D, AbsK>,   map_unary<D, FloorK>,
          map_binary_blocks<D, PowK, 8>,  map_binary<D, ModK>,   map_sincos<D, SinCosK>};
}

}  // namespace vesk::array
