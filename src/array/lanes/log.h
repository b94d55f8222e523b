// The lane kernel of log: every lane rare, so each element is computed by the
// scalar function.
#pragma once

#include "array/lanes/lane.h"

namespace vesk::lanes {

template <class D>
inline unsigned log(D x, D* out) {
  *out = x;
  return (1u << lane_count<D>) - 1;
}

}  // namespace vesk::lanes
