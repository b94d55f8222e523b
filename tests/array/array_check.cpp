/*
 * Drives an array function over guarded buffers and judges its results by the bits of the scalar
 * export. run fills the buffers, lets the placement decide which of them take the results, makes
 * the call, compares the elements and last examines the words around them. run_in_pieces cuts a
 * long input into random pieces, hands each to run and gathers the fault texts. The arity in the
 * functions table decides which pointers run may use. The buffers are per thread and reused, so
 * their contents last only until the next run on that thread.
 */
#include "array_check.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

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

// An array of n doubles that starts `at` bytes past a 64-byte boundary, with
// kLead words of kGuard before it and kLead after; its storage is kept from
// one use to the next.  Words are read and written through memcpy, at any
// byte address.
constexpr ptrdiff_t kLead = 8;
struct Buffer {
  std::vector<unsigned char> storage;
  // Points into storage, so reset computes it anew after the resize, which may move the bytes; a
  // pointer from p() holds only until the next reset.
  unsigned char* a = nullptr;  // element 0
  void reset(size_t n, size_t at) {
    storage.resize(at + 8 * (n + 2 * kLead) + 64);
    const auto s = reinterpret_cast<uintptr_t>(storage.data());
    // Storage 16 bytes past a boundary skips 48; storage on a boundary skips none, as the outer %
    // 64 turns 64 into 0. The lead of 8 words is itself 64 bytes, so `at` alone sets the offset of
    // element 0.
    a = storage.data() + (64 - s % 64) % 64 + 8 * kLead + at;
    // The elements get the guard too, so a result that is never written shows as a mismatch rather
    // than as a stale value of an earlier run.
    for (ptrdiff_t w = -kLead; w < static_cast<ptrdiff_t>(n) + kLead; ++w) put(w, kGuard);
  }
  uint64_t get(ptrdiff_t w) const {
    uint64_t b;
    std::memcpy(&b, a + 8 * w, 8);
    return b;
  }
  void put(ptrdiff_t w, uint64_t b) { std::memcpy(a + 8 * w, &b, 8); }
  double* p() const { return reinterpret_cast<double*>(a); }
};

}  // namespace

const std::vector<const Level*>& levels() {
  static const std::vector<const Level*> r = [] {
    std::vector<const Level*> v = {&vesk::array::kScalarLoop, &vesk::array::kLanes2};
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) v.push_back(&vesk::array::kLanes4);
#endif
    return v;
  }();
  return r;
}

// The arity tells which pointers are set: 1 the unary pair, 2 the binary pair, 0 none, since run
// calls sincos by name. The frame test takes entry 0 as a one-argument function.
const std::vector<Function>& functions() {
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
                std::vector<uint64_t>* results, size_t byte_offset) {
  const size_t n = xs.size();
  const size_t at = 8 * start + byte_offset;
  static thread_local Buffer x, y, r, c;
  x.reset(n, at);
  y.reset(n, at);
  r.reset(n, at);
  c.reset(n, at);
  for (size_t j = 0; j < n; ++j) {
    x.put(j, xs[j]);
    if (f.arity == 2) y.put(j, ys[j]);
  }
  // Where the results go, and which buffers must keep their inputs.
  Buffer* out = &r;
  Buffer* cos_out = &c;
  bool x_kept = true, y_kept = f.arity == 2;
  if (placement == Placement::kInPlaceX) out = &x, x_kept = false;
  // A one-argument function matches neither case here and runs as kSeparate.
  if (placement == Placement::kInPlaceY) {
    if (f.arity == 2) out = &y, y_kept = false;
    if (f.arity == 0) cos_out = &x, x_kept = false;
  }
  if (placement == Placement::kSameOutputs) cos_out = out;

  if (f.arity == 1) (level.*f.unary)(x.p(), out->p(), n);
  if (f.arity == 2) (level.*f.binary)(x.p(), y.p(), out->p(), n);
  if (f.arity == 0) level.sincos(x.p(), out->p(), cos_out->p(), n);

  const auto where = [&] { return std::string(f.name) + " at level " + level.name + ", n = " + std::to_string(n) +
                      ", start " + std::to_string(start) + " + " + std::to_string(byte_offset) + " bytes, placement " +
                      std::to_string(static_cast<int>(placement)) + ": "; };
  if (results) results->clear();
  static thread_local std::vector<uint64_t> cosines;
  cosines.clear();
  for (size_t j = 0; j < n; ++j) {
    // Taken from xs, not from the buffer, which an in-place run has already overwritten.
    const double xj = val(xs[j]);
    uint64_t expected, actual = out->get(j);
    if (f.arity == 1) expected = bits(f.scalar1(xj));
    if (f.arity == 2) expected = bits(f.scalar2(xj, val(ys[j])));
    if (f.arity == 0) {
      double s, co;
      vesk_scalar_SinCos(xj, &s, &co);
      // With both outputs in one array the cosine must be what remains, so each element's sine has
      // to be stored before its cosine.
      expected = bits(placement == Placement::kSameOutputs ? co : s);
      const uint64_t actual_c = cos_out->get(j);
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
  // Reached only when every element matched; after a mismatch results holds just the elements
  // before it, without cosines.
  if (results) results->insert(results->end(), cosines.begin(), cosines.end());

  // Nothing written outside the results, and the inputs as they were.
  const auto untouched = [&](const Buffer& b, const char* name, bool inputs_kept,
                             const std::vector<uint64_t>* inputs) -> std::string {
    for (ptrdiff_t w = -kLead; w < static_cast<ptrdiff_t>(n) + kLead; ++w) {
      const bool inside = w >= 0 && w < static_cast<ptrdiff_t>(n);
      if (inside && !inputs_kept) continue;
      // A null inputs comes only with inputs_kept false, where the elements were skipped above, so
      // b is not compared with itself.
      const uint64_t want = inside ? (inputs ? (*inputs)[w] : b.get(w)) : kGuard;
      if (b.get(w) != want) return where() + name + "[" + std::to_string(w) + "] changed to " + hex(b.get(w));
    }
    return "";
  };
  std::string e = untouched(x, "x", x_kept, &xs);
  if (e.empty() && f.arity == 2) e = untouched(y, "y", y_kept, &ys);
  // Results placed over x or y had their guard words checked with that buffer above.
  if (e.empty() && out == &r) e = untouched(r, "result", false, nullptr);
  if (e.empty() && f.arity == 0 && cos_out == &c) e = untouched(c, "cosine", false, nullptr);
  return e;
}

std::vector<std::string> run_in_pieces(const Level& level, const Function& f, const std::vector<uint64_t>& xs,
                                       const std::vector<uint64_t>& ys, std::mt19937_64& rng) {
  std::vector<std::string> faults;
  // Relies on the order of Placement: the first 2, 3 or 4 enumerators are the ones that apply to
  // f.
  const int placements = f.arity == 1 ? 2 : f.arity == 2 ? 3 : 4;
  for (size_t at = 0; at < xs.size();) {
    size_t len = rng() % 16 == 0 ? 1 + rng() % 5000 : 1 + rng() % 70;
    // len stays at least 1, so the loop ends, and the last piece takes what is left.
    if (len > xs.size() - at) len = xs.size() - at;
    const std::vector<uint64_t> px(xs.begin() + at, xs.begin() + at + len);
    const std::vector<uint64_t> py = f.arity == 2 ? std::vector<uint64_t>(ys.begin() + at, ys.begin() + at + len)
                                                  : std::vector<uint64_t>();
    const auto placement = static_cast<Placement>(rng() % placements);  // drawn before the start
    const size_t byte = rng() % 64;  // the start: any byte of a 64-byte line
    // Byte 29 becomes start 3 and byte offset 5, which run joins again as 8 * 3 + 5.
    const std::string e = run(level, f, px, py, byte / 8, placement, nullptr, byte % 8);
    if (!e.empty()) faults.push_back(e);
    at += len;
  }
  return faults;
}

}  // namespace vesk_array_test
