// The array form of each scalar export for the force-included header
// through_array.h (this file itself sees the real exports).
#define VESK_THROUGH_ARRAY_DEFINITIONS
#include "through_array.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "array_check.h"

namespace vesk_through_array {

namespace {

using vesk_array_test::Function;
using vesk_array_test::Placement;

// Under the sanitizers one call in kSanitizedStride goes through the arrays;
// the others return the scalar export's result.
constexpr unsigned kStride = vesk_array_test::kSanitizedStride;

// The arguments of the last calls, the neighbours of the next argument in its
// arrays: finite values beside NaNs, huge arguments beside small ones.
struct Recent {
  uint64_t x[64] = {}, y[64] = {};
  unsigned next = 0;
  void add(uint64_t a, uint64_t b) {
    x[next % 64] = a;
    y[next % 64] = b;
    ++next;
  }
};

// SplitMix64: cheap, and plenty for placing elements.
struct SplitMix {
  uint64_t s = 0x5EED0A77A7u;
  uint64_t operator()() {
    uint64_t z = (s += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
};
SplitMix& gen() {
  static SplitMix r;
  return r;
}

const Function& function(const char* name) {
  for (const Function& f : vesk_array_test::functions())
    if (std::strcmp(f.name, name) == 0) return f;
  std::abort();
}

// The element x (and y) among neighbours, through every level; returns the
// array's results for it (for sincos: sine, then cosine).
std::pair<uint64_t, uint64_t> through(const Function& f, uint64_t x, uint64_t y) {
  static Recent recent[11];
  Recent& mine = recent[&f - vesk_array_test::functions().data()];
  mine.add(x, y);
  static unsigned calls = 0;
  if (++calls % kStride != 0) {
    if (f.arity == 1) return {std::bit_cast<uint64_t>(f.scalar1(std::bit_cast<double>(x))), 0};
    if (f.arity == 2) return {std::bit_cast<uint64_t>(f.scalar2(std::bit_cast<double>(x), std::bit_cast<double>(y))), 0};
    double s, c;
    vesk_scalar_SinCos(std::bit_cast<double>(x), &s, &c);
    return {std::bit_cast<uint64_t>(s), std::bit_cast<uint64_t>(c)};
  }
  static int reported = 0;
  std::pair<uint64_t, uint64_t> got{};
  const auto& all = vesk_array_test::levels();
  for (const auto* level : all) {
    const size_t n = 1 + gen()() % 7, at = gen()() % n;
    static std::vector<uint64_t> xs, ys, results;
    xs.resize(n);
    ys.resize(f.arity == 2 ? n : 0);
    for (size_t j = 0; j < n; ++j) {
      const unsigned k = static_cast<unsigned>(gen()() % 64);
      xs[j] = j == at ? x : mine.x[k];
      if (f.arity == 2) ys[j] = j == at ? y : mine.y[k];
    }
    // The last level keeps both sincos results (the same-array placement
    // keeps only the cosines): it gives the values returned.
    const int placements = f.arity == 1 ? 2 : f.arity == 2 ? 3 : level == all.back() ? 3 : 4;
    const auto placement = static_cast<Placement>(gen()() % placements);
    const size_t start = gen()() % 64;  // in bytes: any byte of a 64-byte line
    const std::string fault = vesk_array_test::run(*level, f, xs, ys, start / 8, placement, &results, start % 8);
    if (!fault.empty()) {
      // Every fault fails the test; the first few are described.
      if (++reported <= 20) ADD_FAILURE() << fault;
      else ADD_FAILURE();
      continue;
    }
    got = {results[at], f.arity == 0 ? results[n + at] : 0};
  }
  return got;
}

// Each wrapper finds its function once.
#define VESK_FUNCTION(name)                           \
  static const Function& f = function(name);          \
  static_assert(sizeof(name) > 1, "a function name")

double one(const Function& f, double x) {
  return std::bit_cast<double>(through(f, std::bit_cast<uint64_t>(x), 0).first);
}
double two(const Function& f, double x, double y) {
  return std::bit_cast<double>(through(f, std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y)).first);
}

}  // namespace

double Exp(double x) { VESK_FUNCTION("exp"); return one(f, x); }
double Log(double x) { VESK_FUNCTION("log"); return one(f, x); }
double Sqrt(double x) { VESK_FUNCTION("sqrt"); return one(f, x); }
double Sin(double x) { VESK_FUNCTION("sin"); return one(f, x); }
double Cos(double x) { VESK_FUNCTION("cos"); return one(f, x); }
double Atan(double x) { VESK_FUNCTION("atan"); return one(f, x); }
double Abs(double x) { VESK_FUNCTION("abs"); return one(f, x); }
double Floor(double x) { VESK_FUNCTION("floor"); return one(f, x); }
double Power(double x, double y) { VESK_FUNCTION("pow"); return two(f, x, y); }
double Mod(double x, double y) { VESK_FUNCTION("mod"); return two(f, x, y); }
void SinCos(double x, double* s, double* c) {
  VESK_FUNCTION("sincos");
  const auto r = through(f, std::bit_cast<uint64_t>(x), 0);
  *s = std::bit_cast<double>(r.first);
  *c = std::bit_cast<double>(r.second);
}

}  // namespace vesk_through_array
