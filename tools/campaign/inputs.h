// The campaign's inputs: per function, named ranges of seeded inputs.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vesk_campaign {

struct Batch {
  std::vector<uint64_t> xs, ys;  // ys only for the two-argument functions
  void add(uint64_t x) { xs.push_back(x); }
  void add(uint64_t x, uint64_t y) {
    xs.push_back(x);
    ys.push_back(y);
  }
  size_t size() const { return xs.size(); }
};

using Rng = std::mt19937_64;

// A named range: either a fixed list of inputs (from the catalogue of hard
// inputs, verify/catalogue: special values, thresholds and their neighbours,
// hard and worst cases), or a generator drawing `count` seeded inputs, or the
// sweep of every float32 value.
struct Range {
  std::string name;
  Batch fixed;
  std::function<void(Rng&, size_t, Batch&)> draw;
  uint64_t count = 0;
  bool float32 = false;
};

// The ranges of one function ("exp", "pow", ...) in quick or long form.
std::vector<Range> ranges_for(const std::string& fn, bool long_mode);

// The array part's bands (tools/campaign/array_part.cpp), drawn one input at
// a time and mixed with the function's ranges in every array: any bit
// pattern, magnitudes near the largest double and the smallest normal,
// subnormals, zeros, infinities, NaNs with payloads (quiet and signalling,
// both signs), and for sin, cos and sincos |x| from 1647100 up.  A
// two-argument function draws x and y from two bands chosen apart (names
// "x BAND, y BAND"), or from one of its pair bands.
struct Band {
  std::string name;
  unsigned weight;
  std::function<void(Rng&, Batch&)> draw;  // adds one input
};
std::vector<Band> array_bands(const std::string& fn);

// The float32 values with bit patterns [first, first + n), widened to
// binary64 exactly (a NaN keeps its sign, quiet bit and payload).
void float32_block(uint64_t first, uint64_t n, Batch& out);

}  // namespace vesk_campaign
