// Runs the array functions of one level on arrays of inputs and compares
// every element with the scalar export, bit for bit; shared by the tests of
// this directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "array/levels.h"

namespace vesk_array_test {

// Under the sanitizers, which look for faults of memory rather than of bits,
// the long tests take one input or call in kSanitizedStride (the sanitized
// scalar code is slow); optimised builds take every one.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_SANITIZED 1
#endif
#endif
#if defined(VESK_SANITIZED)
inline constexpr unsigned kSanitizedStride = 16;
#else
inline constexpr unsigned kSanitizedStride = 1;
#endif

using vesk::array::Level;

// The levels this processor runs: the scalar loop, two lanes, and four lanes
// where AVX2 is present.
const std::vector<const Level*>& levels();

// The eleven functions by name ("exp", ..., "sincos"), with their scalar
// exports; arity 1, 2, or 0 for sincos.
struct Function {
  const char* name;
  int arity;
  vesk::array::Unary Level::*unary;
  vesk::array::Binary Level::*binary;
  double (*scalar1)(double);
  double (*scalar2)(double, double);
};
const std::vector<Function>& functions();

enum class Placement { kSeparate, kInPlaceX, kInPlaceY, kSameOutputs };

// One run of f at level on x (and y) of length n = xs.size(): every array
// (inputs and results) `start` elements and `byte_offset` more bytes (0 to 7:
// an array of doubles at any byte address) past a 64-byte boundary, the
// results in a separate buffer or in the input's own (kInPlaceX: over x,
// kInPlaceY: over y; for sincos kInPlaceX puts the sines over x, kInPlaceY the
// cosines, kSameOutputs both in one array).  Every element is compared with
// the scalar export and every element around the results must be untouched.
// Returns "" when all hold, else a description of the first fault.  results,
// when not null, receives the results (for sincos the sines, then the
// cosines).
std::string run(const Level& level, const Function& f, const std::vector<uint64_t>& xs,
                const std::vector<uint64_t>& ys, size_t start, Placement placement,
                std::vector<uint64_t>* results = nullptr, size_t byte_offset = 0);

// Runs f at level over all of xs (and ys) as consecutive arrays of random
// lengths (1 to 70, now and then up to 5000), random starts (any byte of a
// 64-byte line) and placements.
// Returns the descriptions of the faults found ("" entries are not kept).
std::vector<std::string> run_in_pieces(const Level& level, const Function& f, const std::vector<uint64_t>& xs,
                                       const std::vector<uint64_t>& ys, std::mt19937_64& rng);

}  // namespace vesk_array_test
