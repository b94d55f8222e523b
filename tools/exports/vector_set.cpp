/*
 * Builds a reproducible set of inputs, runs a table of exported functions over it and condenses
 * the result bits into a short hash. The same seed and random count give the same inputs in the
 * same order, so digests from different tables can be compared. evaluate_all writes without a
 * bounds check, so its buffer needs room for result_count values.
 */
#include "vector_set.h"

#include <bit>
#include <cinttypes>
#include <cstdio>

#include "bits.h"

namespace vesk_verify {

namespace {

// Advances the caller's state on each call, so adding or moving a draw changes the inputs after
// it.
uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

using vesk_test::bits;
using vesk_test::val;

constexpr uint64_t kSpecial[] = {
    0x0000000000000000, 0x0000000000000001, 0x000FFFFFFFFFFFFF, 0x0010000000000000, 0x3FE0000000000000,
    0x3FE921FC00000000, 0x3FF0000000000000, 0x3FF0000000000001, 0x3FEFFFFFFFFFFFFF, 0x4000000000000000,
    0x400921FB54442D18, 0x3FF921FB54442D18, 0x40862E42FEFA39EF, 0xC0874910D52D3051, 0x4330000000000000,
    0x41DFFFFFFFC00000, 0x413921FC00000000, 0x4410000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000,
    0x7FF8000000000000, 0x7FF8000000000123, 0x7FF0000000000001, 0x7FF4000000000000, 0x3FB999999999999A,
    0x3FD3333333333333, 0x4008000000000000, 0x3FE9000000000001, 0x7506AC5B262CA1FF, 0x4376345785D8A000};

}  // namespace

VectorSet make_vector_set(size_t random_count, uint64_t seed) {
  VectorSet v;
  for (uint64_t s : kSpecial) {
    v.one.push_back(s);
    v.one.push_back(s | 0x8000000000000000);
  }
  uint64_t st = seed;
  // Four values for each exponent field with random sign and fraction, so subnormals and NaNs are
  // covered even when random_count is zero.
  for (uint64_t e = 0; e < 2048; ++e)
    for (int k = 0; k < 4; ++k) v.one.push_back((splitmix(st) & 0x800FFFFFFFFFFFFF) | (e << 52));
  for (size_t i = 0; i < random_count; ++i) v.one.push_back(splitmix(st));
  // Pairs the special values with each other, relying on them being the first entries of v.one.
  for (size_t i = 0; i < std::size(kSpecial) * 2; ++i)
    for (size_t j = 0; j < std::size(kSpecial) * 2; ++j) v.two.emplace_back(v.one[i], v.one[j]);
  for (size_t i = 0; i < v.one.size(); ++i) {
    const uint64_t x = v.one[i];
    v.two.emplace_back(x, v.one[splitmix(st) % v.one.size()]);
    // moderate exponents and near multiples, where pow and mod do real work
    v.two.emplace_back(x, bits(static_cast<double>(static_cast<int64_t>(splitmix(st) % 200) - 100) / 8.0));
    // The second argument runs from 0.1 to 5.0 in steps of about 0.1.
    v.two.emplace_back(bits(val(x & 0x7FFFFFFFFFFFFFFF) * 3.0), bits(0.1 * static_cast<double>(1 + splitmix(st) % 50)));
  }
  return v;
}

// Must match what evaluate_all writes: with random_count 0 there are 8252 single inputs and 28356
// pairs, giving 139233 results.
size_t result_count(const VectorSet& v) {
  // getPi; Exp, Log, Sqrt, Sin, Cos, Atan, Abs, Floor; SinCos's two; Power, Mod
  return 1 + 8 * v.one.size() + 2 * v.one.size() + 2 * v.two.size();
}

void evaluate_all(const Exports& e, const VectorSet& v, uint64_t* out) {
  *out++ = bits(e.getPi());
  for (Fn1 f : {e.Exp, e.Log, e.Sqrt, e.Sin, e.Cos, e.Atan, e.Abs, e.Floor})
    for (uint64_t x : v.one) *out++ = bits(f(val(x)));
  for (uint64_t x : v.one) {
    double s, c;
    e.SinCos(val(x), &s, &c);
    *out++ = bits(s);
    *out++ = bits(c);
  }
  for (Fn2 f : {e.Power, e.Mod})
    for (const auto& [x, y] : v.two) *out++ = bits(f(val(x), val(y)));
}

// FNV-1a over the bytes of each result, lowest byte first whatever the machine's byte order.
// Results are hashed as bits, so the sign of zero and NaN payloads count.
std::string digest(const uint64_t* r, size_t n) {
  uint64_t h = 0xCBF29CE484222325;
  for (size_t i = 0; i < n; ++i)
    for (int b = 0; b < 64; b += 8) {
      h ^= (r[i] >> b) & 0xFF;
      h *= 0x100000001B3;
    }
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
  return buf;
}

}  // namespace vesk_verify
