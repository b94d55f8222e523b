// Digests of every export's results over the fixed vector set, for several
// builds of libvesk.so: all builds must give identical bits.
//
// Usage: vesk_digest LIBRARY...   Prints one line per library (the digest of
// each function and of all), and for the first differing function of a build
// the first differing input.  Exit 0 when every build agrees with the first,
// 1 otherwise, 2 when a library cannot be loaded.
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "bits.h"
#include "vector_set.h"
#include "vesk_exports.h"

namespace {

using vesk_verify::Exports;

// One function's results over the vector set. results[i] came from inputs[i], so both vectors must
// grow together: the mismatch report in main uses one index for both.
struct Column {
  std::string name;
  std::vector<uint64_t> results;
  std::vector<std::pair<uint64_t, uint64_t>> inputs;
};

using vesk_test::bits;
using vesk_test::val;

// Builds twelve columns, one for each numeric export; ErrMsg is not called. Column order and
// lengths depend only on v, which lets main compare two builds position by position.
std::vector<Column> evaluate(const Exports& e, const vesk_verify::VectorSet& v) {
  std::vector<Column> cols;
  // getPi takes no argument, so a 0, 0 pair fills its single input slot.
  cols.push_back({"getPi", {bits(e.getPi())}, {{0, 0}}});
  const std::pair<const char*, vesk_verify::Fn1> one[] = {{"Exp", e.Exp},   {"Log", e.Log},   {"Sqrt", e.Sqrt},
                                                          {"Sin", e.Sin},   {"Cos", e.Cos},   {"Atan", e.Atan},
                                                          {"Abs", e.Abs},   {"Floor", e.Floor}};
  for (const auto& [name, f] : one) {
    Column c{name, {}, {}};
    for (uint64_t x : v.one) {
      // Results are kept as integers, so a later comparison tells -0 from +0 and matches NaNs of
      // equal pattern, which comparing doubles would not.
      c.results.push_back(bits(f(val(x))));
      c.inputs.emplace_back(x, 0);
    }
    cols.push_back(std::move(c));
  }
  {
    // Each x yields two results, so its input is stored twice, with the second number marking
    // which one: (x, 0) for the sine, (x, 1) for the cosine.
    Column c{"SinCos", {}, {}};
    for (uint64_t x : v.one) {
      double s, co;
      e.SinCos(val(x), &s, &co);
      c.results.push_back(bits(s));
      c.results.push_back(bits(co));
      c.inputs.emplace_back(x, 0);
      c.inputs.emplace_back(x, 1);
    }
    cols.push_back(std::move(c));
  }
  const std::pair<const char*, vesk_verify::Fn2> two[] = {{"Power", e.Power}, {"Mod", e.Mod}};
  for (const auto& [name, f] : two) {
    Column c{name, {}, {}};
    for (const auto& [x, y] : v.two) {
      c.results.push_back(bits(f(val(x), val(y))));
      c.inputs.emplace_back(x, y);
    }
    cols.push_back(std::move(c));
  }
  return cols;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vesk_digest LIBRARY...\n");
    return 2;
  }
  // Built once, from constants, so every library is given the same inputs.
  const auto v = vesk_verify::make_vector_set(200000, 20261222);
  std::printf("vector set: %zu arguments, %zu pairs\n", v.one.size(), v.two.size());
  std::vector<Column> first;
  std::string first_all;
  int differ = 0;
  for (int a = 1; a < argc; ++a) {
    const Exports e = vesk_verify::load_or_exit(argv[a]);
    const auto cols = evaluate(e, v);
    std::vector<uint64_t> all;
    std::string line;
    for (const Column& c : cols) {
      // The digest over all columns joined decides whether builds agree; the eight-character ones
      // per function are only printed.
      all.insert(all.end(), c.results.begin(), c.results.end());
      line += " " + c.name + "=" + vesk_verify::digest(c.results.data(), c.results.size()).substr(0, 8);
    }
    const std::string d = vesk_verify::digest(all.data(), all.size());
    std::printf("%s %s:%s\n", d.c_str(), argv[a], line.c_str());
    // The first library is the reference and is never counted as differing; given alone, it ends
    // in SAME BITS and status 0.
    if (a == 1) {
      first = cols;
      first_all = d;
      continue;
    }
    if (d == first_all) continue;
    ++differ;
    for (size_t k = 0; k < cols.size(); ++k)
      for (size_t i = 0; i < cols[k].results.size(); ++i)
        if (cols[k].results[i] != first[k].results[i]) {
          std::printf("  DIFFERENT: %s(0x%016" PRIX64 ", 0x%016" PRIX64 ") gives 0x%016" PRIX64
                      " here and 0x%016" PRIX64 " in %s\n",
                      cols[k].name.c_str(), cols[k].inputs[i].first, cols[k].inputs[i].second, cols[k].results[i],
                      first[k].results[i], argv[1]);
          // break leaves only the inner loop; moving k to the end stops the outer one too, so one
          // mismatch is printed per build.
          k = cols.size();
          break;
        }
  }
  // The total includes the reference: three libraries with only the last deviating print "1 of 3".
  std::printf("%s: %d of %d builds differ from the first\n", differ == 0 ? "SAME BITS" : "DIFFERENT BITS", differ,
              argc - 1);
  return differ == 0 ? 0 : 1;
}
