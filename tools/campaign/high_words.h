// The high words at which the scalar routines change path, by the names the
// routines' own headers give them, so that a changed bound moves the
// campaign's draws with it: inputs.cpp draws random low words in the
// high-word unit below, at and above each one ("high-word bounds").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "explog/explog.h"
#include "explog/pow_core.h"
#include "mod/mod.h"
#include "mod/shifted_remainder.h"
#include "trig/constants.h"

namespace vesk_campaign {

// Which word a bound is on, and so how an input is built around it.
enum class Word {
  kMagnitude,      // the high word of |x|, x of either sign
  kWindow,         // the same, or of the reduced argument of x near a multiple of pi/2
  kFraction,       // the fraction bits of the high word of x > 0, in any binade
  kBaseInfiniteY,  // power: the high word of |x|, y = +-inf
  kBaseHugeY,      // power: the high word of |x|, 2^31 < |y| < 2^64
  kBaseHugerY,     // power: the high word of |x|, |y| > 2^64
  kBaseFraction,   // power: the fraction bits of the high word of |x|, mostly with a large |y log2 x|
  kExponent,       // power: the high word of |y|, a seeded base or one near +-1
  kProduct,        // power: the high word of |z| = |y log2 x|, y = z / log2 x
  kGap,            // mod: the high word of |x| less that of |y|
};

struct HighWordBound {
  // The first high word of a range, or its last (the unit above is then the
  // next range's); for kFraction and kBaseFraction the fraction bits of one,
  // for kGap the difference.
  int32_t high;
  Word word;
};

// Every bound of the function fn ("exp", "pow", ...); none for a function
// without such bounds.
inline std::vector<HighWordBound> high_word_bounds(const std::string& fn) {
  using Word::kBaseFraction, Word::kBaseHugeY, Word::kBaseHugerY, Word::kBaseInfiniteY, Word::kExponent,
      Word::kFraction, Word::kGap, Word::kMagnitude, Word::kProduct, Word::kWindow;
  if (fn == "exp") {
    using namespace vesk::exp_bounds;
    return {{kSmallFrom, kMagnitude},
            {kHalfLn2, kMagnitude},
            {kGeneralFrom, kMagnitude},
            {kThresholdsFrom, kMagnitude},
            {vesk::high_word(u_threshold) & 0x7FFFFFFF, kMagnitude}};
  }
  if (fn == "log") {
    using namespace vesk::log_bounds;
    // The short series from kNearOneBelow units below a power of two to the
    // power itself (fraction 0).
    return {{kHalvedFrom, kFraction}, {-kNearOneBelow, kFraction}, {0, kFraction},
            {kHfsqFirst, kFraction},  {kHfsqLast, kFraction}};
  }
  if (fn == "pow") {
    using namespace vesk::pow_bounds;
    return {{kOne, kBaseInfiniteY},
            {kOne, kBaseHugerY},
            {kNearOneFirst, kBaseHugeY},
            {kNearOneLast, kBaseHugeY},
            {vesk::pow_core::kAroundOneLast, kBaseFraction},
            {vesk::pow_core::kAroundThreeHalvesLast, kBaseFraction},
            {kOne, kExponent},
            {kEvenFrom, kExponent},
            {kHugeAbove, kExponent},
            {kHugerAbove, kExponent},
            {kOverflowFrom, kProduct},
            {kUnderflowFrom, kProduct},
            {kRoundAbove, kProduct}};
  }
  if (fn == "mod") {
    // The first gap past the quotient's path, and the first shift past one
    // division, in exponents.
    return {{(vesk::kQuotientGapMax + 1) << 20, kGap}, {vesk::kOneDivisionBelow << 20, kGap}};
  }
  if (fn == "sin" || fn == "cos" || fn == "sincos") {
    using namespace vesk;
    std::vector<HighWordBound> v = {{high_word(kernel::tiny), kMagnitude},
                                    {high_word(kReducedFrom), kMagnitude},
                                    {reduce::kPiOverTwoHigh, kMagnitude},
                                    {reduce::kBelowThreeQuarterPiLastHigh, kMagnitude},
                                    {reduce::kBelow1647100LastHigh, kMagnitude},
                                    {high_word(kernel::cos_second_from), kWindow},
                                    {high_word(kernel::cos_third_above), kWindow}};
    for (int32_t h : kHalfPiMultiplesHigh) v.push_back({h, kMagnitude});
    v.push_back({reduce::kPiOverTwoHigh + (5 << 20), kMagnitude});  // 32 pi/2: the loss is tested from n = 32 on
    return v;
  }
  if (fn == "atan") {
    using namespace vesk::atan_constants;
    return {{kIdentityBelow, kMagnitude},       {kBandHalfFrom, kMagnitude},     {kBandOneFrom, kMagnitude},
            {kBandThreeHalvesFrom, kMagnitude}, {kBandInfinityFrom, kMagnitude}, {kLargeFrom, kMagnitude}};
  }
  return {};
}

}  // namespace vesk_campaign
