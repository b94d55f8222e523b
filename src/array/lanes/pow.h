#pragma once
#include "array/lanes/lane.h"
namespace vesk::lanes {
template <class D> unsigned pow(D x, D y, D* out) { *out = x + y; return (1u << lane_count<D>) - 1; }
}
