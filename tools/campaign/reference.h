// What each export must return, from an independent reference or, where the
// library deliberately differs from the reference, from the library's own rule.
#pragma once

#include <cstdint>

namespace vesk_campaign {

enum class Source : uint8_t {
  kStrictMath,  // Java's StrictMath result
  kRule,        // the library's own special-value rule
  kModel,       // a model of the library's cosine kernel in its 0x3FE90000 window
  kHardware,    // the IEEE operation of the machine (sqrt, floor, fmod, division)
};

struct Expected {
  uint64_t bits = 0;
  Source source = Source::kStrictMath;
  // The last of a run of admissible patterns bits .. upto (one sign), where
  // the model leaves more than one result (the kernel's results over the
  // remainders within the reduction's bound differ); 0 when bits is the only
  // one.
  uint64_t upto = 0;
  bool admits(uint64_t actual) const { return actual == bits || (actual > bits && actual <= upto); }
};

const char* source_name(Source s);

inline constexpr uint64_t kDefaultNaN = 0xFFF8000000000000;
inline constexpr uint64_t kCosNaN = 0x7FF8000000000000;

// StrictMath-referenced functions: java is StrictMath's result for (x[, y]).
Expected expect_exp(uint64_t x, uint64_t java);
Expected expect_log(uint64_t x, uint64_t java);
Expected expect_pow(uint64_t x, uint64_t y, uint64_t java);
Expected expect_atan(uint64_t x, uint64_t java);
// sine (cosine = false) or cosine (cosine = true) of x.
Expected expect_sincos(uint64_t x, bool cosine, uint64_t java);

// Hardware-referenced functions.
Expected expect_sqrt(uint64_t x);
Expected expect_floor(uint64_t x);
Expected expect_abs(uint64_t x);
Expected expect_mod(uint64_t x, uint64_t y);

// Prepares the models of the trigonometric functions (call once, before the
// threads); false when the reduction model fails its own check.
bool init_reference();

}  // namespace vesk_campaign
