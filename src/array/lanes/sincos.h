// The lane kernels of sin, cos and sincos: every lane rare, so each element
// is computed by the scalar function.
#pragma once

#include "array/lanes/lane.h"

namespace vesk::lanes {

template <class D>
inline unsigned sin(D x, D* out) {
  *out = x;
  return (1u << lane_count<D>) - 1;
}

template <class D>
inline unsigned cos(D x, D* out) {
  *out = x;
  return (1u << lane_count<D>) - 1;
}

template <class D>
inline unsigned sincos(D x, D* s, D* c) {
  *s = x;
  *c = x;
  return (1u << lane_count<D>) - 1;
}

}  // namespace vesk::lanes
