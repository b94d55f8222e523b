// Word access for binary64 values: the vocabulary every routine uses.
//
// The high word is the upper 32 bits read as a signed integer (so a value with
// its sign bit set has a negative high word); the low word is the lower 32 bits,
// unsigned.  Values are read and built only through their bit patterns, never
// through memory, so byte order never matters and nothing here is undefined.
#pragma once

#include <bit>
#include <cstdint>

namespace vesk {

constexpr uint64_t to_bits(double x) { return std::bit_cast<uint64_t>(x); }
constexpr double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

constexpr int32_t high_word(double x) {
  return static_cast<int32_t>(static_cast<uint32_t>(to_bits(x) >> 32));
}
constexpr uint32_t low_word(double x) { return static_cast<uint32_t>(to_bits(x)); }

// The value whose bit pattern is (hi << 32) | lo.
constexpr double from_words(uint32_t hi, uint32_t lo) {
  return from_bits((static_cast<uint64_t>(hi) << 32) | lo);
}
constexpr double with_high_word(double x, uint32_t hi) { return from_words(hi, low_word(x)); }
constexpr double with_low_word(double x, uint32_t lo) {
  return from_words(static_cast<uint32_t>(high_word(x)), lo);
}

// Bit operations: they never touch a NaN's payload or quiet bit.
constexpr double clear_sign(double x) { return from_bits(to_bits(x) & 0x7FFFFFFFFFFFFFFFu); }
constexpr double flip_sign(double x) { return from_bits(to_bits(x) ^ 0x8000000000000000u); }

// The result of every invalid operation, whatever NaN came in.
inline constexpr double kDefaultNaN = from_bits(0xFFF8000000000000u);
inline constexpr double kPosInf = from_bits(0x7FF0000000000000u);
inline constexpr double kNegInf = from_bits(0xFFF0000000000000u);

}  // namespace vesk
