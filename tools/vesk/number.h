// Reading and writing binary64 values for the vesk tool.
//
// Accepted input forms:
//   decimal      1, -0, 2.5e-3, 4.9e-324 (correctly rounded)
//   hex float    0x1.8p+1, -0x1p-1074 (a p exponent is required)
//   special      inf, -inf, infinity, nan (0x7FF8000000000000),
//                -nan (0xFFF8000000000000); any case, optional + sign
//   bit pattern  0x followed by exactly 16 hex digits and no p exponent:
//                0x7FF0000000000001 is the signalling NaN with payload 1
// A decimal or hex float whose magnitude rounds to zero or infinity is
// rejected rather than silently changed; write 0, inf or the bit pattern.
#pragma once

#include <cstdint>
#include <string_view>

namespace vesk_tool {

// Parses s into *out.  On failure returns false and sets *why to a short
// reason ("not a number", ...) that names what is wrong.
bool parse_binary64(std::string_view s, double* out, const char** why);

// Parses a signed 32-bit decimal integer.
bool parse_int32(std::string_view s, int32_t* out, const char** why);

// Longest outputs below, so callers can size buffers.
constexpr int kDecimalMax = 32;  // "-2.2250738585072014e-308" and the like
constexpr int kBitsLen = 18;     // "0x" and 16 hex digits
constexpr int kHexMax = 26;      // "-0x1.fffffffffffffp-1022" and the like

// Shortest decimal that reads back to the same value ("inf", "-nan" for
// non-finite values); returns the end of what was written.
char* format_decimal(char* p, double v);
// The hex float that reads back to the same value: "0x1.8p+1", "-0x1p-1074"
// (subnormals with the exponent -1022, "0x0.0000000000001p-1022"), "inf",
// "-nan" like format_decimal for the non-finite values.
char* format_hex(char* p, double v);
// "0x" and the 16 upper-case hex digits of the bit pattern.
char* format_bits(char* p, double v);
char* format_int(char* p, int64_t v);
char* format_count(char* p, uint64_t v);

// Distance between two results in units in the last place: the number of
// binary64 values from one to the other (+0 and -0 count as the same place).
// Two NaNs are at distance 0; a NaN and a number have no distance.
struct Ulps {
  bool defined;
  uint64_t count;
};
Ulps ulp_distance(double a, double b);

}  // namespace vesk_tool
