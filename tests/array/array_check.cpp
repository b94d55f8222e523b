/*
 * Runs array functions of a chosen level on guarded buffers and compares each result, as raw bits,
 * with the scalar export called on the same input. Two tables supply the levels and functions, and
 * a function's arity decides which pointers are used and how many buffers matter. A run resets its
 * buffers, places the inputs, calls the array function, checks the results, then checks the
 * surroundings and any inputs that had to survive. Long input lists are cut into random pieces
 * that each go through such a run. Faults come back as text, an empty string meaning none.
 */
#include "array_check.h"

#include <bit>
#include <cinttypes>
#include <cstdio>

#include "bits.h"
#include "vesk.h"

namespace vesk_array_test {

namespace {

constexpr uint64_t kGuard = 0x7FF4DEADBEEF0001;  // a signalling NaN no function returns

using vesk_test::bits;
using vesk_test::val;

std::string hex(uint64_t b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "0x%016" PRIX64 " (%.17g)", b, val(b));
  return buf;
}

// A buffer of `size` doubles starting on a 64-byte boundary, all kGuard; its
// storage is kept from one use to the next.
struct Buffer {
  std::vector<double> storage;
  double* p = nullptr;
  void reset(size_t size) {
    // The eight spare doubles pay for the alignment skip, which is at most seven. Storage at an
    // address 16 past a 64-byte boundary skips 48 bytes, six doubles. The assignment may move the
    // storage, so p is worked out afresh each time.
    storage.assign(size + 8, val(kGuard));
    const auto a = reinterpret_cast<uintptr_t>(storage.data());
    p = storage.data() + ((64 - a % 64) % 64) / sizeof(double);
  }
};

}  // namespace

const std::vector<const Level*>& levels() {
  static const std::vector<const Level*> r = [] {
    std::vector<const Level*> v = {&vesk::array::kScalarLoop, &vesk::array::kLanes2};
#if defined(__x86_64__)
    // Asked at run time, because calling a level the processor lacks would stop the test on an
    // illegal instruction.
    if (vesk::array::level_supported(vesk::array::kLanes4)) v.push_back(&vesk::array::kLanes4);
#endif
    return v;
  }();
  return r;
}

const std::vector<Function>& functions() {
  // Only the pointers that match the arity are set. The sincos entry has none, so run must branch
  // on arity before using one.
  static const std::vector<Function> fs = {
      {"exp", 1, &Level::exp, nullptr, vesk_scalar_Exp, nullptr},
      {"log", 1, &Level::log, nullptr, vesk_scalar_Log, nullptr},
      {"sqrt", 1, &Level::sqrt, nullptr, vesk_scalar_Sqrt, nullptr},
      {"sin", 1, &Level::sin, nullptr, vesk_scalar_Sin, nullptr},
      {"cos", 1, &Level::cos, nullptr, vesk_scalar_Cos, nullptr},
      {"atan", 1, &Level::atan, nullptr, vesk_scalar_Atan, nullptr},
      {"abs", 1, &Level::abs, nullptr, vesk_scalar_Abs, nullptr},
      {"floor", 1, &Level::floor, nullptr, vesk_scalar_Floor, nullptr},
      {"pow", 2, nullptr, &Level::power, nullptr, vesk_scalar_Power},
      {"mod", 2, nullptr, &Level::mod, nullptr, vesk_scalar_Mod},
      {"sincos", 0, nullptr, nullptr, nullptr, nullptr},
  };
  return fs;
}

std::string run(const Level& level, const Function& f, const std::vector<uint64_t>& xs,
                const std::vector<uint64_t>& ys, size_t start, Placement placement,
                std::vector<uint64_t>* results) {
  const size_t n = xs.size();
  // Leaves start guards before the data and eight after it, room to catch a whole four-lane store
  // past the end.
  const size_t size = start + n + 8;
  static thread_local Buffer x, y, r, c;
  x.reset(size);
  y.reset(size);
  r.reset(size);
  c.reset(size);
  for (size_t j = 0; j < n; ++j) {
    x.p[start + j] = val(xs[j]);
    if (f.arity == 2) y.p[start + j] = val(ys[j]);
  }
  // Where the results go, and which buffers must keep their inputs.
  double* out = r.p;
  double* cos_out = c.p;
  bool x_kept = true, y_kept = f.arity == 2;
  if (placement == Placement::kInPlaceX) out = x.p, x_kept = false;
  if (placement == Placement::kInPlaceY) {
    if (f.arity == 2) out = y.p, y_kept = false;
    if (f.arity == 0) cos_out = x.p, x_kept = false;
  }
  if (placement == Placement::kSameOutputs) cos_out = out;

  if (f.arity == 1) (level.*f.unary)(x.p + start, out + start, n);
  if (f.arity == 2) (level.*f.binary)(x.p + start, y.p + start, out + start, n);
  if (f.arity == 0) level.sincos(x.p + start, out + start, cos_out + start, n);

  const auto where = [&] { return std::string(f.name) + " at level " + level.name + ", n = " + std::to_string(n) +
                      ", start " + std::to_string(start) + ", placement " +
                      std::to_string(static_cast<int>(placement)) + ": "; };
  if (results) results->clear();
  static thread_local std::vector<uint64_t> cosines;
  cosines.clear();
  for (size_t j = 0; j < n; ++j) {
    // Read from xs, not from the buffer, which an in-place call has already overwritten.
    const double xj = val(xs[j]);
    uint64_t expected, actual = bits(out[start + j]);
    if (f.arity == 1) expected = bits(f.scalar1(xj));
    if (f.arity == 2) expected = bits(f.scalar2(xj, val(ys[j])));
    if (f.arity == 0) {
      double s, co;
      vesk_scalar_SinCos(xj, &s, &co);
      // With both outputs in one array only one value can remain, and it must be the cosine.
      expected = bits(placement == Placement::kSameOutputs ? co : s);
      const uint64_t actual_c = bits(cos_out[start + j]);
      if (actual_c != bits(co))
        return where() + "cosine of element " + std::to_string(j) + " " + hex(xs[j]) + ": expected " +
               hex(bits(co)) + ", array gives " + hex(actual_c);
      cosines.push_back(actual_c);
    }
    if (expected != actual) {
      std::string args = hex(xs[j]);
      if (f.arity == 2) args += ", " + hex(ys[j]);
      return where() + "element " + std::to_string(j) + " (" + args + "): expected " + hex(expected) +
             ", array gives " + hex(actual);
    }
    if (results) results->push_back(actual);
  }
  // For three elements the order is s0 s1 s2 c0 c1 c2. A mismatch returns earlier, leaving only
  // the results before it.
  if (results) results->insert(results->end(), cosines.begin(), cosines.end());

  // Nothing written outside the results, and the inputs as they were.
  const auto untouched = [&](const Buffer& b, const char* name, bool inputs_kept,
                             const std::vector<uint64_t>* inputs) -> std::string {
    for (size_t i = 0; i < size; ++i) {
      const bool inside = i >= start && i < start + n;
      if (inside && !inputs_kept) continue;
      // Callers that pass null inputs also pass inputs_kept as false, so their elements are
      // skipped above.
      const uint64_t want = inside ? (inputs ? (*inputs)[i - start] : bits(b.p[i])) : kGuard;
      if (bits(b.p[i]) != want)
        return where() + name + "[" + std::to_string(static_cast<long>(i) - static_cast<long>(start)) +
               "] changed to " + hex(bits(b.p[i]));
    }
    return "";
  };
  std::string e = untouched(x, "x", x_kept, &xs);
  if (e.empty() && f.arity == 2) e = untouched(y, "y", y_kept, &ys);
  if (e.empty() && out == r.p) e = untouched(r, "result", false, nullptr);
  if (e.empty() && f.arity == 0 && cos_out == c.p) e = untouched(c, "cosine", false, nullptr);
  return e;
}

std::vector<std::string> run_in_pieces(const Level& level, const Function& f, const std::vector<uint64_t>& xs,
                                       const std::vector<uint64_t>& ys, std::mt19937_64& rng) {
  std::vector<std::string> faults;
  // Counts the leading Placement enumerators valid for the arity, so the enum's order matters
  // here.
  const int placements = f.arity == 1 ? 2 : f.arity == 2 ? 3 : 4;
  for (size_t at = 0; at < xs.size();) {
    size_t len = rng() % 16 == 0 ? 1 + rng() % 5000 : 1 + rng() % 70;
    if (len > xs.size() - at) len = xs.size() - at;
    const std::vector<uint64_t> px(xs.begin() + at, xs.begin() + at + len);
    const std::vector<uint64_t> py = f.arity == 2 ? std::vector<uint64_t>(ys.begin() + at, ys.begin() + at + len)
                                                  : std::vector<uint64_t>();
    // C++ leaves the order of evaluating arguments open, so two draws inside the call could make
    // one seed give different runs under different compilers.
    const auto placement = static_cast<Placement>(rng() % placements);  // drawn before the start
    const std::string e = run(level, f, px, py, rng() % 8, placement);
    if (!e.empty()) faults.push_back(e);
    at += len;
  }
  return faults;
}

}  // namespace vesk_array_test
