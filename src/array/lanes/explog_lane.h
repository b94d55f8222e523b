// What the lane kernels of exp, log and power use of the cores written once
// over V (explog/explog.h, explog/pow_core.h) beyond common/value.h's
// vocabulary: clear_low_word of a lane vector, seen from namespace vesk where
// the cores are written, and the bounds of the scalar headers, named on high
// words, as bounds on values.  Included before the cores' headers.
#pragma once

#include <cstdint>

#include "array/lanes/lane.h"
#include "common/words.h"

namespace vesk {

using lanes::clear_low_word;

}  // namespace vesk

namespace vesk::lanes {

// The least binary64 whose high word is hw: for a magnitude ax, ax < it
// exactly when the high word of ax is below hw (and a NaN compares false).
constexpr double least_with_high_word(int32_t hw) { return vesk::from_words(static_cast<uint32_t>(hw), 0); }

}  // namespace vesk::lanes
