// The frame of the array functions: lengths from zero up across every vector
// boundary, raw bit patterns, and the choice of level.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "array/levels.h"
#include "array_check.h"

namespace {

using vesk::array::Level;
using vesk_array_test::Function;
using vesk_array_test::Placement;

// No element, null pointers: nothing is read or written.
TEST(ArrayFrame, ZeroLengthTouchesNothing) {
  for (const Level* level : vesk_array_test::levels()) {
    for (const Function& f : vesk_array_test::functions()) {
      if (f.arity == 1) (level->*f.unary)(nullptr, nullptr, 0);
      if (f.arity == 2) (level->*f.binary)(nullptr, nullptr, nullptr, 0);
    }
    level->sincos(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ("", vesk_array_test::run(*level, vesk_array_test::functions()[0], {}, {}, 3, Placement::kSeparate));
  }
}

// Raw bit patterns of every class, a third of them from a table of special
// ones: rare and common lanes side by side in one vector.
uint64_t raw_pattern(std::mt19937_64& rng) {
  static const uint64_t classes[] = {0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF,
                                     0x7FF0000000000000, 0xFFF0000000000000, 0x7FF4000000000001, 0xFFF8000000000000,
                                     0x7FEFFFFFFFFFFFFF, 0x4330000000000001, 0xC12E848000000000, 0x3FF0000000000000};
  const uint64_t r = rng();
  return r % 3 == 0 ? classes[r / 3 % 12] : rng();
}

// The placements f has: separate and over x; over y for two arguments; for
// sincos the cosines over x and both outputs in one array.
int placements(const Function& f) { return f.arity == 1 ? 2 : f.arity == 2 ? 3 : 4; }

// One run of f on n raw patterns, every placement, at `start` elements and
// `byte_offset` bytes past a 64-byte boundary.
void expect_every_placement(const Level& level, const Function& f, size_t n, size_t start, size_t byte_offset,
                            std::mt19937_64& rng) {
  for (int p = 0; p < placements(f); ++p) {
    std::vector<uint64_t> xs(n), ys(f.arity == 2 ? n : 0);
    for (auto& x : xs) x = raw_pattern(rng);
    for (auto& y : ys) y = raw_pattern(rng);
    EXPECT_EQ("", vesk_array_test::run(level, f, xs, ys, start, static_cast<Placement>(p), nullptr, byte_offset));
  }
}

// Every length from 1 to 19 (whole vectors and every tail) at every start
// within a 64-byte line and every placement.
TEST(ArrayFrame, EveryLengthStartAndPlacementOnRawPatterns) {
  std::mt19937_64 rng(16);
  for (const Level* level : vesk_array_test::levels())
    for (const Function& f : vesk_array_test::functions())
      for (size_t n = 1; n <= 19; ++n)
        for (size_t start = 0; start < 8; ++start) expect_every_placement(*level, f, n, start, 0, rng);
}

// Every length from 20 to 140: a loop that takes blocks of several vectors
// (up to 64 elements) runs whole blocks, then the whole vectors left, then the
// tail, with rare lanes at any place of a block.
TEST(ArrayFrame, EveryLengthAcrossTheFirstBlocksOnRawPatterns) {
  std::mt19937_64 rng(21);
  for (const Level* level : vesk_array_test::levels())
    for (const Function& f : vesk_array_test::functions())
      for (size_t n = 20; n <= 140; ++n) expect_every_placement(*level, f, n, 0, 0, rng);
}

// Arrays of doubles at every byte address (vesk_array.h promises any
// alignment): inputs and results 1 to 7 bytes off the 8-byte grid, lengths
// of whole vectors and of every tail, and one of many blocks and a tail.
TEST(ArrayFrame, EveryByteOffsetLengthAndPlacementOnRawPatterns) {
  std::mt19937_64 rng(17);
  for (const Level* level : vesk_array_test::levels())
    for (const Function& f : vesk_array_test::functions())
      for (size_t byte_offset = 1; byte_offset < 8; ++byte_offset)
        for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 1027}) expect_every_placement(*level, f, n, 0, byte_offset, rng);
}

// Mod with |x| within 2^26 ulps of the largest double and a quotient below
// 2^51: there the lanes' product k |y| and its 26-bit partial products would
// round to an infinity.  Three pairs found by random patterns, and random
// pairs of that band with every sign.
TEST(ArrayFrame, ModNearTheLargestDouble) {
  std::vector<uint64_t> xs = {0xFFEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFF0, 0x7FEFFFFFFFFFFFFF};
  std::vector<uint64_t> ys = {0xFE093C6E57AE5E01, 0xFD171B285C0B9816, 0x7CCB4D693C06E727};
  std::mt19937_64 rng(20);
  while (xs.size() < 4096) {
    const uint64_t a = rng(), b = rng();
    xs.push_back((a & 0x8000000000000000) | (0x7FEFFFFFFFFFFFFF - (a >> 38)));                      // 2^26 ulps
    ys.push_back((b & 0x8000000000000000) | ((0x7FD - b % 50) << 52) | (b & 0x000FFFFFFFFFFFFF));  // |q| < 2^51
  }
  const Function& mod = *std::find_if(vesk_array_test::functions().begin(), vesk_array_test::functions().end(),
                                      [](const Function& f) { return std::string(f.name) == "mod"; });
  for (const Level* level : vesk_array_test::levels())
    EXPECT_EQ("", vesk_array_test::run(*level, mod, xs, ys, 1, Placement::kSeparate)) << level->name;
}

// The pairs and arguments the lanes answer by rule rather than by the core:
// each class's inputs interleaved with common ones (so that a vector holds
// both), in one long array per class (blocks of vectors and a tail), at
// every level.
const Function& function_named(const char* name) {
  return *std::find_if(vesk_array_test::functions().begin(), vesk_array_test::functions().end(),
                       [name](const Function& f) { return std::string(f.name) == name; });
}
double uniform_in(std::mt19937_64& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
double any_sign(std::mt19937_64& rng, double v) { return (rng() & 1) ? -v : v; }

TEST(ArrayFrame, RuledClassesMixedWithCommonInputs) {
  using Draw = std::function<std::pair<double, double>(std::mt19937_64&)>;
  struct Class {
    const char* function;
    const char* what;
    Draw draw;
  };
  const Class classes[] = {
      {"pow", "odd integer exponents of negative bases beyond overflow and underflow",
       [](std::mt19937_64& r) {
         const double y = 2.0 * std::floor(uniform_in(r, 400.0, 1500.0)) + 1.0;
         return std::pair{-uniform_in(r, 1.5, 8.0), any_sign(r, y)};
       }},
      {"pow", "|y log2 x| from 1000 to 1500, either side of 1",
       [](std::mt19937_64& r) {
         const double x = std::exp2(any_sign(r, uniform_in(r, 0.001, 4.0)));
         return std::pair{x, any_sign(r, uniform_in(r, 1000.0, 1500.0)) / std::log2(x)};
       }},
      {"pow", "bases just below and above 1 with |y| up to 2^31",
       [](std::mt19937_64& r) {
         const double x = 1.0 + any_sign(r, std::exp2(-uniform_in(r, 1.0, 30.0)));
         return std::pair{x, any_sign(r, std::exp2(uniform_in(r, 8.0, 31.0)))};
       }},
      {"pow", "exponents that are zeros or powers of two, bases of either sign",
       [](std::mt19937_64& r) {
         const double ys[] = {2.0, 1.0, 0.0, -0.0, -1.0, 0.5, -0.5, 4.0, -2.0, 0.25, 1024.0, 0x1p31, 0x1p32};
         return std::pair{any_sign(r, std::exp2(uniform_in(r, -40.0, 40.0))), ys[r() % std::size(ys)]};
       }},
      {"pow", "huge and infinite exponents, bases of either sign, some within 2^-20 of 1",
       [](std::mt19937_64& r) {
         const double near = 1.0 + any_sign(r, std::exp2(-uniform_in(r, 19.0, 23.0)));
         const double x = (r() & 1) ? near : std::exp2(uniform_in(r, -10.0, 10.0));
         double y = std::exp2(uniform_in(r, 31.0, 80.0));
         if (r() % 4 == 0) y = std::floor(y / 2) * 2 + 1;  // odd below 2^53
         if (r() % 8 == 0) y = INFINITY;
         return std::pair{any_sign(r, x), any_sign(r, y)};
       }},
      {"pow", "negative bases, exponents that are not integers",
       [](std::mt19937_64& r) { return std::pair{-uniform_in(r, 0.1, 10.0), uniform_in(r, -1e6, 1e6)}; }},
      {"exp", "beyond the thresholds and below the normal range",
       [](std::mt19937_64& r) { return std::pair{any_sign(r, uniform_in(r, 700.0, 760.0)), 0.0}; }},
      {"log", "subnormals",
       [](std::mt19937_64& r) { return std::pair{std::exp2(uniform_in(r, -1074.0, -1022.0)), 0.0}; }},
      {"mod", "quotients of 2^52 and more, or overflowing",
       [](std::mt19937_64& r) {
         const double ys[] = {any_sign(r, uniform_in(r, 1e-10, 2e-10)), any_sign(r, std::exp2(uniform_in(r, -1074.0, -1022.0))),
                              std::floor(uniform_in(r, 1.0, 100.0)), any_sign(r, 0.3)};
         const double x = (r() % 16 == 0) ? INFINITY : std::exp2(uniform_in(r, 60.0, 1023.0));
         return std::pair{any_sign(r, x), ys[r() % std::size(ys)]};
       }},
  };
  std::mt19937_64 rng(21);
  for (const Class& c : classes) {
    const Function& f = function_named(c.function);
    std::vector<uint64_t> xs, ys;
    while (xs.size() < 4099) {
      std::pair<double, double> v = c.draw(rng);
      if (rng() % 3 == 0) v = {uniform_in(rng, 0.5, 8.0), uniform_in(rng, -20.0, 20.0)};  // a common input
      xs.push_back(std::bit_cast<uint64_t>(v.first));
      if (f.arity == 2) ys.push_back(std::bit_cast<uint64_t>(v.second));
    }
    for (const Level* level : vesk_array_test::levels())
      EXPECT_EQ("", vesk_array_test::run(*level, f, xs, ys, 1, Placement::kSeparate)) << level->name << ": " << c.what;
  }
}

TEST(ArrayFrame, LevelRequests) {
  const Level& best = vesk::array::level_for(nullptr);
  EXPECT_EQ(&vesk::array::kScalarLoop, &vesk::array::level_for("scalar"));
#if defined(__x86_64__)
  EXPECT_STREQ("sse2", vesk::array::kLanes2.name);
  EXPECT_STREQ("avx2", vesk::array::kLanes4.name);
#else
  EXPECT_STREQ("asimd", vesk::array::kLanes2.name);
#endif
  EXPECT_EQ(&vesk::array::kLanes2, &vesk::array::level_for(vesk::array::kLanes2.name));
  EXPECT_EQ(&best, &vesk::array::level_for("avx2"));
  // Any case, white space around the word ignored.
  for (const char* scalar : {"SCALAR", "Scalar", " scalar", "scalar ", "\tScAlAr\r\n", "\v\fscalar"})
    EXPECT_EQ(&vesk::array::kScalarLoop, &vesk::array::level_for(scalar)) << scalar;
#if defined(__x86_64__)
  for (const char* two : {"SSE2", " sse2\n", "Sse2\t"}) EXPECT_EQ(&vesk::array::kLanes2, &vesk::array::level_for(two)) << two;
#else
  for (const char* two : {"ASIMD", " asimd\n", "AsImd\t"}) EXPECT_EQ(&vesk::array::kLanes2, &vesk::array::level_for(two)) << two;
  // The x86-64 names are not this processor's levels.
  EXPECT_EQ(&best, &vesk::array::level_for("sse2"));
#endif
  EXPECT_EQ(&best, &vesk::array::level_for(" AVX2 "));
  // Anything else: the best level.
  for (const char* other : {"", "   ", "avx512", "scalars", "scala", "s calar", "sse", "sse2x", "scalar\x01", "\xc5scalar"})
    EXPECT_EQ(&best, &vesk::array::level_for(other)) << other;
#if defined(__x86_64__)
  // The best is four lanes exactly where the processor has AVX2.
  __builtin_cpu_init();
  EXPECT_EQ(__builtin_cpu_supports("avx2") != 0, &best == &vesk::array::kLanes4);
#else
  EXPECT_EQ(&vesk::array::kLanes2, &best);
#endif
  EXPECT_EQ(&vesk::array::current_level(), &vesk::array::current_level());
}

}  // namespace
