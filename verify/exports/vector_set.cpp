#include "vector_set.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <set>

#include "catalogue.h"

#include "bits.h"
#include "digest.h"

namespace vesk_verify {

namespace {

uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

using vesk_test::bits;
using vesk_test::val;

constexpr uint64_t kSign = 0x8000000000000000;

// Every argument of the catalogue of hard inputs (x and y of the pairs
// alike), with both signs, each once, in the catalogue's order.
std::vector<uint64_t> catalogue_arguments() {
  std::vector<uint64_t> v;
  std::set<uint64_t> seen;
  for (const std::string& name : vesk_catalogue::files())
    for (const auto& g : vesk_catalogue::load(name).groups)
      for (const auto& e : g.entries)
        for (uint64_t a : {e.x, e.y}) {
          for (uint64_t s : {a & ~kSign, a | kSign})
            if (seen.insert(s).second) v.push_back(s);
          if (e.arguments == 1) break;
        }
  return v;
}

}  // namespace

VectorSet make_vector_set(size_t random_count, uint64_t seed) {
  VectorSet v;
  v.one = catalogue_arguments();
  uint64_t st = seed;
  for (uint64_t e = 0; e < 2048; ++e)
    for (int k = 0; k < 4; ++k) v.one.push_back((splitmix(st) & 0x800FFFFFFFFFFFFF) | (e << 52));
  for (size_t i = 0; i < random_count; ++i) v.one.push_back(splitmix(st));
  // every pair of special values, and the catalogue's pairs
  std::vector<uint64_t> special;
  for (uint64_t m : vesk_catalogue::group("shared", "special values").xs()) {
    special.push_back(m);
    special.push_back(m | kSign);
  }
  for (uint64_t x : special)
    for (uint64_t y : special) v.two.emplace_back(x, y);
  for (const char* name : {"pow", "mod"})
    for (const auto& g : vesk_catalogue::load(name).groups)
      for (const auto& e : g.entries)
        if (e.arguments == 2) v.two.emplace_back(e.x, e.y);
  for (size_t i = 0; i < v.one.size(); ++i) {
    const uint64_t x = v.one[i];
    v.two.emplace_back(x, v.one[splitmix(st) % v.one.size()]);
    // moderate exponents and near multiples, where pow and mod do real work
    v.two.emplace_back(x, bits(static_cast<double>(static_cast<int64_t>(splitmix(st) % 200) - 100) / 8.0));
    v.two.emplace_back(bits(val(x & 0x7FFFFFFFFFFFFFFF) * 3.0), bits(0.1 * static_cast<double>(1 + splitmix(st) % 50)));
  }
  return v;
}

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

std::string digest(const uint64_t* r, size_t n) {
  uint64_t h = kDigestStart;
  for (size_t i = 0; i < n; ++i) h = digest_word(h, r[i]);
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
  return buf;
}

}  // namespace vesk_verify
