#include "trig_inputs.h"

#include <bit>
#include <cmath>
#include <random>

#include "catalogue.h"
#include "half_pi_multiples.h"

namespace vesk_test {

namespace {

constexpr uint64_t kSign = 0x8000000000000000ull;

void both_signs(std::vector<uint64_t>& xs, uint64_t x) {
  xs.push_back(x & ~kSign);
  xs.push_back(x | kSign);
}

void uniform(std::vector<uint64_t>& xs, std::mt19937_64& rng, double hi, int count) {
  std::uniform_real_distribution<double> d(-hi, hi);
  for (int i = 0; i < count; ++i) xs.push_back(std::bit_cast<uint64_t>(d(rng)));
}

}  // namespace

std::vector<uint64_t> trig_inputs(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> xs;
  xs.reserve(1400000);

  for (int i = 0; i < 250000; ++i) {  // every exponent alike
    const uint64_t x = rng();
    if (((x >> 52) & 0x7FF) != 0x7FF) xs.push_back(x);
  }
  uniform(xs, rng, 0.7853981633974483, 100000);
  uniform(xs, rng, 3.141592653589793, 150000);
  uniform(xs, rng, 1647100.0, 100000);
  for (int e = -40; e <= 1023; ++e)  // every binade
    for (int i = 0; i < 250; ++i) {
      const uint64_t fraction = rng() & 0x000FFFFFFFFFFFFF;
      xs.push_back((static_cast<uint64_t>(e + 1023) << 52) | fraction | (rng() & kSign));
    }

  // consecutive doubles on both sides of every threshold
  // (those of the catalogue: the reductions, the kernels and atan)
  std::vector<uint64_t> thresholds = vesk_catalogue::group("sin", "thresholds").xs();
  for (uint64_t t : vesk_catalogue::group("atan", "thresholds").xs()) thresholds.push_back(t);
  for (uint64_t t : thresholds)
    for (int d = -2500; d < 2500; ++d) {
      const uint64_t x = t + static_cast<uint64_t>(static_cast<int64_t>(d));
      if (((x >> 52) & 0x7FF) != 0x7FF) both_signs(xs, x);
    }
  for (uint64_t t : thresholds)  // and a wider scatter around each
    for (int i = 0; i < 2000; ++i) both_signs(xs, t - (1ull << 32) + (rng() & 0x1FFFFFFFF));

  // high words shared with m pi/2 (the three-stage medium path below 32 pi/2)
  for (uint64_t m = 1; m <= 40; ++m) {
    const uint64_t hi = nearest_multiple(m) & 0xFFFFFFFF00000000ull;
    for (int i = 0; i < 1000; ++i) both_signs(xs, hi | (rng() & 0xFFFFFFFF));
  }
  // the doubles nearest m pi/2, and their neighbours
  for (uint64_t m = 1; m <= 3000; ++m)
    for (int d = -3; d <= 3; ++d) both_signs(xs, nearest_multiple(m) + d);
  for (int i = 0; i < 3000; ++i) {
    const uint64_t m = rng() >> (11 + rng() % 40);
    if (m == 0) continue;
    for (int d = -3; d <= 3; ++d) both_signs(xs, nearest_multiple(m) + d);
  }
  // the closest double to a multiple of pi/2 at every exponent, and the
  // two next best
  for (const auto& m : convergent_multiples(-60, 1023, 3))
    for (int d = -4; d <= 4; ++d) both_signs(xs, m.x + d);

  // reduced arguments just above 0.78125: m pi/2 + 0.78125 (1 + u), u < 2^-20
  std::uniform_real_distribution<double> window(0.78125 * (1 + 1e-12), 0.78125 * (1 + 0x1p-20));
  for (int i = 0; i < 20000; ++i) {
    const double m = static_cast<double>(rng() % 2000);
    const double sign = (rng() & 1) ? 1 : -1;
    const double x = m * 1.5707963267948966 + sign * window(rng);
    both_signs(xs, std::bit_cast<uint64_t>(x));
  }

  for (uint64_t x : {0x0000000000000000ull, 0x0000000000000001ull, 0x000FFFFFFFFFFFFFull,
                     0x0010000000000000ull, 0x7FF0000000000000ull, 0x7FF8000000000000ull,
                     0x7FF0000000000001ull, 0x7FF4000000000123ull, 0x7FFFFFFFFFFFFFFFull})
    both_signs(xs, x);
  return xs;
}

}  // namespace vesk_test
