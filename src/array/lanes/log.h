#pragma once
#include "array/lanes/lane.h"
namespace vesk::lanes {
template <class D> unsigned log(D x, D* out) { *out = x; return (1u << lane_count<D>) - 1; }
}
