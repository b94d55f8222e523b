// log, bit for bit: the special values, the near-1 series, the hfsq window,
// subnormals, and a differential run against Java's StrictMath.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "expect_bits.h"
#include "oracle.h"
#include "strict_compare.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

namespace {

using Row = vesk_test::UnaryCase;

// Rows pin exact result patterns. The two window rows hold 1.38 and 1.42 themselves, while
// log_inputs scatters values across those limits.
TEST(Log, Table) {
  const Row rows[] = {
      {"2: f = 0 shortcut", 0x4000000000000000, 0x3FE62E42FEFA39EF},
      {"0.5: f = 0 shortcut", 0x3FE0000000000000, 0xBFE62E42FEFA39EF},
      {"1", 0x3FF0000000000000, 0x0000000000000000},
      {"nearest e", 0x4005BF0A8B145769, 0x3FF0000000000000},
      {"smallest subnormal", 0x0000000000000001, 0xC0874385446D71C3},
      {"smallest normal", 0x0010000000000000, 0xC086232BDD7ABCD2},
      {"largest finite", 0x7FEFFFFFFFFFFFFF, 0x40862E42FEFA39EF},
      {"1 + 2^-52: near-1 series, k = 0", 0x3FF0000000000001, 0x3CAFFFFFFFFFFFFF},
      {"1 - 2^-53: near-1 series, k = -1", 0x3FEFFFFFFFFFFFFF, 0xBCA0000000000000},
      {"1.38: window, lower end", 0x3FF6147AE147AE14, 0x3FD49D041BE0CE30},
      {"1.42: window, upper end", 0x3FF6B851EB851EB8, 0x3FD6712984EC8F15},
      {"+inf", 0x7FF0000000000000, 0x7FF0000000000000},
      {"+0", 0x0000000000000000, 0xFFF0000000000000},
      {"-0", 0x8000000000000000, 0xFFF0000000000000},
      {"-1", 0xBFF0000000000000, 0xFFF8000000000000},
      {"-inf", 0xFFF0000000000000, 0xFFF8000000000000},
      {"negative subnormal", 0x8000000000000001, 0xFFF8000000000000},
      {"NaN, sign set, signalling", 0xFFF4000000000001, 0xFFF8000000000000},
      {"default NaN", 0xFFF8000000000000, 0xFFF8000000000000},
  };
  // A failed row does not end the loop, so one run shows each row that differs, labelled by its
  // text.
  for (const auto& r : rows) EXPECT_BITS(r.expected, vesk_scalar_Log(val(r.x))) << r.what;
}

// Only the sign bit separates these from the table's NaN rows: 0xFFF4000000000001 becomes the
// default NaN there, while 0x7FF0000000000001 must come back here still signalling, its quiet bit
// (bit 51) clear.
TEST(Log, NanWithSignClearComesBackUnchanged) {
  for (uint64_t x : {0x7FF4000000000123ull, 0x7FF0000000000001ull, 0x7FF8000000000000ull,
                     0x7FFFFFFFFFFFFFFFull, 0x7FF0000100000000ull})
    EXPECT_BITS(x, vesk_scalar_Log(val(x))) << show(x);
}

// Inputs: uniform positive patterns; every binade, subnormals included; runs of
// consecutive doubles around 1 and around the near-1 test of each binade
// (fraction 0xFFFFE.. to 0x00001..); the window ends 0x6147A and 0x6B851 and
// the sqrt(2) split 0x6A09C, in random binades.  Zeros and +inf as well.
std::vector<uint64_t> log_inputs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  // These are the only zeros and infinity put in by hand. Apart from -0 no input is negative, and
  // none is a NaN.
  std::vector<uint64_t> xs = {0x0000000000000000, 0x8000000000000000, 0x7FF0000000000000};
  const auto frac = [&] { return rng() & 0x000FFFFFFFFFFFFF; };
  for (int i = 0; i < 200000; ++i) {
    const uint64_t x = rng() & 0x7FFFFFFFFFFFFFFF;
    // Exponent field 0x7FF means infinity or a NaN, so such draws are dropped and slightly fewer
    // than 200000 remain.
    if ((x >> 52) != 0x7FF) xs.push_back(x);
  }
  for (uint64_t e = 0; e <= 2046; ++e)
    for (int i = 0; i < 200; ++i) xs.push_back((e << 52) | frac());
  // The shift is 0 to 51, so a 52-bit fraction keeps between 52 bits and 1; at 51 the result is 0
  // or the smallest subnormal.
  for (int i = 0; i < 20000; ++i) xs.push_back(frac() >> (rng() % 52));  // subnormals of every size
  // Adjacent patterns are adjacent doubles: d = 1 gives 1 + 2^-52, and d = -1 gives
  // 0x3FEFFFFFFFFFFFFF, or 1 - 2^-53.
  for (int d = -100000; d <= 100000; ++d) xs.push_back(static_cast<uint64_t>(0x3FF0000000000000 + d));
  std::uniform_int_distribution<uint64_t> binade(1, 2046);
  for (uint64_t top : {0xFFFFDull, 0xFFFFEull, 0xFFFFFull, 0x00000ull, 0x00001ull, 0x00002ull})
    for (int i = 0; i < 20000; ++i) {
      // Drawn in its own statement because the operands of | have no fixed order of evaluation,
      // and a swap would change the inputs a seed yields.
      const uint64_t e = binade(rng);
      xs.push_back((e << 52) | (top << 32) | (rng() & 0xFFFFFFFF));
    }
  // Taking m - 1, m and m + 1 as the top 20 fraction bits puts inputs on both sides of each
  // threshold, whichever way its comparison is written.
  for (uint64_t m : {0x6147Aull, 0x6B851ull, 0x6A09Cull})
    for (uint64_t t : {m - 1, m, m + 1})
      for (int i = 0; i < 10000; ++i) {
        const uint64_t e = binade(rng);
        xs.push_back((e << 52) | (t << 32) | (rng() & 0xFFFFFFFF));
      }
  return xs;
}

TEST(Log, AgreesWithStrictMath) {
  if (!vesk_test::oracle_available()) GTEST_SKIP() << "no Java runtime for the StrictMath oracle";
  const uint64_t seed = 20261222;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const auto xs = log_inputs(seed);
  // A wrong number of oracle results also fails here, since the count returned is then the number
  // of inputs, not 0.
  EXPECT_EQ(0u, vesk_test::count_strict_math_differences("log", xs, vesk_scalar_Log));
}

}  // namespace
