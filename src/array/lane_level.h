// One lane level's table of entry points, from the lane kernels over D: each
// function of functions.h through its kernel, with the scalar function for its
// rare lanes.  Included by the translation unit of each lane level, which
// compiles it with the level's instruction set (lanes2.cpp, lanes4.cpp).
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

// The kernel of each function with the scalar function for its rare lanes:
// Name##K.  A one-argument function's kernel is lanes::member.
#define VESK_ARRAY_KERNEL_Unary(Name, member)                                   \
  struct Name##K {                                                              \
    template <class D>                                                          \
    unsigned operator()(D x, D* out) const { return lanes::member<D>(x, out); } \
    static double scalar(double x) { return vesk_scalar_##Name(x); }            \
  };
#define VESK_ARRAY_KERNEL_Binary(Name, member)
#define VESK_ARRAY_KERNEL_Pair(Name, member)
#define VESK_ARRAY_KERNEL(A, Name, member, Form) VESK_ARRAY_KERNEL_##Form(Name, member)
VESK_ARRAY_FUNCTIONS(VESK_ARRAY_KERNEL, )
#undef VESK_ARRAY_KERNEL
#undef VESK_ARRAY_KERNEL_Pair
#undef VESK_ARRAY_KERNEL_Binary
#undef VESK_ARRAY_KERNEL_Unary

struct PowerK {
  template <class D>
  unsigned operator()(D x, D y, D* out) const { return lanes::pow<D>(x, y, out); }
  template <int B, class D>
  static void block(const D* x, const D* y, D* out, unsigned* rare, D* z) {
    lanes::pow_vectors<D, B>(x, y, out, rare, z);
  }
  // A block's vector with lanes left: those beyond the range in lanes
  // (lanes::pow_vectors gives z), the rest through the scalar function.
  template <class D>
  [[gnu::noinline]] static D fix(unsigned rare, D x, D y, D z, D out) {
    const unsigned left = lanes::explog_detail::pow_beyond(x, y, z, &out, rare);
    return left != 0 ? fix_rare<D, PowerK>(left, x, y, out) : out;
  }
  static double scalar(double x, double y) { return vesk_scalar_Power(x, y); }
};
struct ModK {
  template <class D>
  unsigned operator()(D x, D y, D* out) const { return lanes::mod<D>(x, y, out); }
  static double scalar(double x, double y) { return vesk_scalar_Mod(x, y); }
};

// Sine, cosine and both through the two passes of map_unary_two_pass and
// map_sincos_two_pass: the reduction (lanes::quadrant), then the kernels.
struct TrigPasses {
  template <class D> using State = lanes::Quadrant<D>;
  template <class D>
  [[gnu::always_inline]] static State<D> first(D x) { return lanes::quadrant<D>(x); }
};
struct SinePassesK : TrigPasses {
  template <class D>
  [[gnu::always_inline]] static void second(const State<D>& q, D* out) { lanes::sin_of<D>(q, out); }
  static double scalar(double x) { return vesk_scalar_Sin(x); }
};
struct CosinePassesK : TrigPasses {
  template <class D>
  [[gnu::always_inline]] static void second(const State<D>& q, D* out) { lanes::cos_of<D>(q, out); }
  static double scalar(double x) { return vesk_scalar_Cos(x); }
};
struct SinCosK : TrigPasses {
  template <class D>
  [[gnu::always_inline]] static void second(const State<D>& q, D* s, D* c) { lanes::sincos_of<D>(q, s, c); }
  static void scalar(double x, double* s, double* c) { vesk_scalar_SinCos(x, s, c); }
};
constexpr size_t kTrigBlock = 16;  // vectors per block

// The huge forms of the sine and cosine kernels (lanes/sincos.h), which
// fix_rare (apply.h) runs on a vector with rare lanes.
template <class D>
unsigned again(SinePassesK, D x, D* out) {
  return lanes::sin_huge<D>(x, out);
}
template <class D>
unsigned again(CosinePassesK, D x, D* out) {
  return lanes::cos_huge<D>(x, out);
}
template <class D>
unsigned again(SinCosK, D x, D* s, D* c) {
  return lanes::sincos_huge<D>(x, s, c);
}

// Each form's loop over the kernel K; power takes its vectors in blocks of
// four (lanes::pow_vectors).
template <class D, class K>
constexpr Unary map_Unary = map_unary<D, K>;
template <class D, class K>
constexpr Binary map_Binary = map_binary<D, K>;
template <class D>
constexpr Binary map_Binary<D, PowerK> = map_binary_blocks<D, PowerK, 4>;
template <class D>
constexpr Unary map_Unary<D, SinK> = map_unary_two_pass<D, SinePassesK, kTrigBlock>;
template <class D>
constexpr Unary map_Unary<D, CosK> = map_unary_two_pass<D, CosinePassesK, kTrigBlock>;
template <class D, class K>
constexpr Pair map_Pair = map_sincos_two_pass<D, K, kTrigBlock>;

}  // namespace

template <class D>
constexpr Level lane_level(const char* name) {
#define VESK_ARRAY_ENTRY(A, Name, member, Form) .member = map_##Form<D, Name##K>,
  return {.name = name, VESK_ARRAY_FUNCTIONS(VESK_ARRAY_ENTRY, )};
#undef VESK_ARRAY_ENTRY
}

}  // namespace vesk::array
