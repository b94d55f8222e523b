// The campaign's array part (array_part.h).
//
// The inputs of each function: every input of its campaign ranges (the
// catalogue's groups and the seeded draws, scaled as in the scalar part), and
// as many more from its bands (inputs.h: the rare classes of every lane
// kernel) and from its ranges drawn anew, to at least 10^7 per level (10^9
// with --long), times --scale.  They are shuffled together in tasks of about
// 65536, so that common and rare lanes share vectors, and each level runs a
// task's inputs as consecutive arrays of random lengths (1 to 4096, short
// ones most often) at random byte offsets (0 to 7 plus 0 to 3 whole elements)
// in the inputs and the results, in place or not.  Every element is compared
// with the scalar export of the libvesk.so under test; the bytes around every
// result and every input must be left as they were.
//
// The library reads VESK_ARRAY_LEVEL once, at its first call: each level gets
// its own copy of the library file (an anonymous file, loaded RTLD_LOCAL),
// called first with the variable set to that level.
#include "array_part.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "array_levels.h"
#include "bits.h"
#include "export_list.h"
#include "inputs.h"

namespace vesk_campaign {

const char* default_array_library_path() { return VESK_ARRAY_LIBRARY_PATH; }

namespace {

using vesk_test::bits;
using vesk_test::val;

struct ArrayExports {
#define VESK_ARRAY_SLOT(symbol, member, result, parameters) result(*member) parameters = nullptr;
  VESK_ARRAY_EXPORTS(VESK_ARRAY_SLOT)
#undef VESK_ARRAY_SLOT
};

enum class Kind { kExp, kLog, kPow, kSqrt, kSin, kCos, kSinCos, kAtan, kAbs, kFloor, kMod };
struct ArrayFunction {
  const char* name;
  Kind kind;
  int arity;  // 1, 2, or 0 for sincos (one input, two results)
};
const ArrayFunction kArrayFunctions[] = {
    {"exp", Kind::kExp, 1},   {"log", Kind::kLog, 1},       {"pow", Kind::kPow, 2},   {"sqrt", Kind::kSqrt, 1},
    {"sin", Kind::kSin, 1},   {"cos", Kind::kCos, 1},       {"sincos", Kind::kSinCos, 0},
    {"atan", Kind::kAtan, 1}, {"abs", Kind::kAbs, 1},       {"floor", Kind::kFloor, 1}, {"mod", Kind::kMod, 2},
};

// The handles of the copies loaded so far.
std::vector<void*>& loaded_handles() {
  static std::vector<void*> v;
  return v;
}

// A private copy of the library at path, loaded with VESK_ARRAY_LEVEL=level
// for its first call.  The copy is an anonymous file: the loader keys shared
// objects on their file, so each level's copy has its own state.
bool load_level(const std::string& path, const std::string& level, ArrayExports* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (image.empty()) {
    *error = "cannot read " + path + " (missing or empty)";
    return false;
  }
  const int fd = memfd_create(("vesk-array-" + level).c_str(), 0);
  if (fd < 0 || write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
    *error = "cannot make an anonymous copy of " + path;
    if (fd >= 0) close(fd);
    return false;
  }
  const char* before = std::getenv("VESK_ARRAY_LEVEL");
  const std::string saved = before != nullptr ? before : "";
  setenv("VESK_ARRAY_LEVEL", level.c_str(), 1);
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  // The descriptor stays open: the loader knows a loaded object by its path
  // too, and a later copy must not get this one's name.
  void* h = dlopen(proc.c_str(), RTLD_NOW | RTLD_LOCAL);
  bool ok = h != nullptr;
  if (!ok) {
    const char* why = dlerror();
    *error = "cannot load " + path + ": " + (why != nullptr ? why : "dlopen failed");
  }
  ArrayExports e;
  std::string missing;
#define VESK_ARRAY_TAKE(symbol, member, result, parameters)                      \
  if (ok) e.member = reinterpret_cast<decltype(e.member)>(dlsym(h, #symbol));     \
  if (ok && e.member == nullptr) missing += (missing.empty() ? "" : " ") + std::string(#symbol);
  VESK_ARRAY_EXPORTS(VESK_ARRAY_TAKE)
#undef VESK_ARRAY_TAKE
  if (ok && !missing.empty()) {
    *error = path + ": exports missing: " + missing;
    ok = false;
  }
  if (ok && std::find(loaded_handles().begin(), loaded_handles().end(), h) != loaded_handles().end()) {
    *error = "the copy of " + path + " for level " + level + " is an object loaded before";
    ok = false;
  }
  if (ok) {
    loaded_handles().push_back(h);
    // The first call, which fixes the level.
    double x = 1.0, r = 0.0;
    e.Abs(&x, &r, 1);
    *out = e;
    // The level in use is the one asked for: a misspelt name would give the
    // best level under another's name.
    if (level != e.Level()) {
      *error = path + ": asked for level " + level + ", the library runs " + e.Level();
      ok = false;
    }
  }
  if (before != nullptr) setenv("VESK_ARRAY_LEVEL", saved.c_str(), 1);
  else unsetenv("VESK_ARRAY_LEVEL");
  return ok;
}

enum class Placement { kSeparate, kOverX, kOverY, kSinesOverX, kCosinesOverX, kSameOutputs, kSameOutputsOverX };
const char* placement_name(Placement p) {
  switch (p) {
    case Placement::kSeparate: return "results apart";
    case Placement::kOverX: return "result over x";
    case Placement::kOverY: return "result over y";
    case Placement::kSinesOverX: return "sines over x";
    case Placement::kCosinesOverX: return "cosines over x";
    case Placement::kSameOutputs: return "sines and cosines in one array";
    case Placement::kSameOutputsOverX: return "sines and cosines in one array over x";
  }
  return "?";
}

constexpr size_t kMaxLength = 4096;
constexpr size_t kGuard = 64;         // bytes checked on each side of every array
constexpr unsigned char kFill = 0xA5;  // the bytes around the arrays
constexpr size_t kTask = 1 << 16;     // inputs per task from the ranges

// A length from 1 to 4096: half of them up to 16, a quarter 17 to 128.
size_t draw_length(Rng& r) {
  switch (r() % 8) {
    case 0: case 1: case 2: case 3: return 1 + r() % 16;
    case 4: case 5: return 17 + r() % 112;
    case 6: return 129 + r() % 896;
    default: return 1025 + r() % 3072;
  }
}

struct Piece {
  size_t range;
  uint64_t chunk, count;
};

struct Plan {
  const ArrayFunction* f;
  size_t index;  // in kArrayFunctions
  std::vector<Range> ranges;
  std::vector<Band> bands;
  unsigned band_weights = 0;
  std::vector<Piece> pieces;
  uint64_t from_ranges = 0, from_bands = 0;
  size_t tasks = 0;
};

struct Task {
  size_t plan, index;
};

struct ArrayDifference {
  uint64_t x, y, expected, actual;  // x and y: the first element's for a fault of memory
  std::string where;
  bool memory;  // written outside the results
};

struct LevelStats {
  uint64_t compared = 0, differ = 0;
  std::vector<ArrayDifference> first;
};

// A byte buffer with room for kMaxLength elements, kGuard bytes on each side
// and an offset of up to 31 bytes, 64-byte aligned.
struct Buffer {
  std::vector<uint64_t> storage = std::vector<uint64_t>((kMaxLength * 8 + 2 * kGuard + 128) / 8);
  unsigned char* base() {
    const auto p = reinterpret_cast<uintptr_t>(storage.data());
    return reinterpret_cast<unsigned char*>((p + 63) & ~uintptr_t{63});
  }
};

class ArrayRun {
 public:
  ArrayRun(const ArrayOptions& o, const vesk_verify::Exports& s) : opt_(o), ex_(s) {}
  bool run(ArrayTotals* totals);

 private:
  void plan();
  void worker();
  void run_task(const Task& t, std::vector<LevelStats>& stats);
  void expected(const ArrayFunction& f, uint64_t x, uint64_t y, uint64_t* e1, uint64_t* e2) const;

  const ArrayOptions& opt_;
  const vesk_verify::Exports& ex_;
  std::vector<std::string> levels_;
  std::vector<ArrayExports> libs_;
  std::vector<Plan> plans_;
  std::vector<Task> tasks_;
  std::atomic<size_t> next_{0};
  std::atomic<uint64_t> done_{0};
  uint64_t total_ = 0;
  std::mutex mu_;
  std::vector<LevelStats> stats_;  // [plan * levels + level]
};

void ArrayRun::expected(const ArrayFunction& f, uint64_t x, uint64_t y, uint64_t* e1, uint64_t* e2) const {
  const double v = val(x);
  switch (f.kind) {
    case Kind::kExp: *e1 = bits(ex_.Exp(v)); return;
    case Kind::kLog: *e1 = bits(ex_.Log(v)); return;
    case Kind::kPow: *e1 = bits(ex_.Power(v, val(y))); return;
    case Kind::kSqrt: *e1 = bits(ex_.Sqrt(v)); return;
    case Kind::kSin: *e1 = bits(ex_.Sin(v)); return;
    case Kind::kCos: *e1 = bits(ex_.Cos(v)); return;
    case Kind::kSinCos: {
      double s = 0, c = 0;
      ex_.SinCos(v, &s, &c);
      *e1 = bits(s);
      *e2 = bits(c);
      return;
    }
    case Kind::kAtan: *e1 = bits(ex_.Atan(v)); return;
    case Kind::kAbs: *e1 = bits(ex_.Abs(v)); return;
    case Kind::kFloor: *e1 = bits(ex_.Floor(v)); return;
    case Kind::kMod: *e1 = bits(ex_.Mod(v, val(y))); return;
  }
}

void ArrayRun::plan() {
  const double target = (opt_.long_mode ? 1e9 : 1e7) * opt_.scale;
  for (size_t fi = 0; fi < std::size(kArrayFunctions); ++fi) {
    const ArrayFunction& f = kArrayFunctions[fi];
    if (!opt_.functions.empty() && std::find(opt_.functions.begin(), opt_.functions.end(), f.name) == opt_.functions.end())
      continue;
    Plan p;
    p.f = &f;
    p.index = fi;
    p.ranges = ranges_for(f.name, opt_.long_mode);
    p.bands = array_bands(f.name);
    for (const Band& b : p.bands) p.band_weights += b.weight;
    for (size_t ri = 0; ri < p.ranges.size(); ++ri) {
      const Range& r = p.ranges[ri];
      uint64_t n = r.draw || r.float32 ? r.count : r.fixed.size();
      if (r.draw) n = static_cast<uint64_t>(static_cast<double>(n) * opt_.scale + 0.5);
      for (uint64_t c = 0; c * kTask < n; ++c) p.pieces.push_back({ri, c, std::min<uint64_t>(kTask, n - c * kTask)});
      p.from_ranges += n;
    }
    // The bands and fresh draws of the ranges: up to the target, and at least
    // a quarter of it.
    const auto goal = static_cast<uint64_t>(std::ceil(target));
    p.from_bands = p.from_ranges + goal / 4 >= goal ? goal / 4 : goal - p.from_ranges;
    p.tasks = std::max<size_t>(p.pieces.size(), (p.from_ranges + p.from_bands + kTask - 1) / kTask);
    total_ += (p.from_ranges + p.from_bands) * levels_.size();
    plans_.push_back(std::move(p));
  }
  for (size_t pi = 0; pi < plans_.size(); ++pi)
    for (size_t k = 0; k < plans_[pi].tasks; ++k) tasks_.push_back({pi, k});
  // The costly functions first, so that the threads finish together.
  auto cost = [this](const Task& t) {
    const Kind k = plans_[t.plan].f->kind;
    return k == Kind::kSin || k == Kind::kCos || k == Kind::kSinCos || k == Kind::kPow ? 0 : 1;
  };
  std::stable_sort(tasks_.begin(), tasks_.end(), [&](const Task& a, const Task& b) { return cost(a) < cost(b); });
}

std::string hex(uint64_t b) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016" PRIX64, b);
  return buf;
}

// Whether the n bytes at p all hold kFill.
bool filled(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != kFill) return false;
  return true;
}

void ArrayRun::run_task(const Task& t, std::vector<LevelStats>& stats) {
  const Plan& p = plans_[t.plan];
  const ArrayFunction& f = *p.f;
  Rng rng(opt_.seed ^ 0xA5A5A5A5F00DF00Dull ^ (0x9E3779B97F4A7C15ull * (p.index + 1)) ^
          (0xC2B2AE3D27D4EB4Full * (t.index + 1)));

  // The inputs: the task's piece of the ranges, then its share of the bands
  // and fresh draws; each tagged with its range (0 ..) or band (ranges.size() ..).
  Batch b;
  std::vector<uint32_t> tags;
  if (t.index < p.pieces.size()) {
    const Piece& pc = p.pieces[t.index];
    const Range& r = p.ranges[pc.range];
    if (r.float32) {
      float32_block(pc.chunk * kTask, pc.count, b);
    } else if (r.draw) {
      Rng draw_rng(opt_.seed ^ (0x165667B19E3779F9ull * (pc.chunk + 1)) ^ (0xD6E8FEB86659FD93ull * (pc.range + 1)) ^
                   (0x9E3779B97F4A7C15ull * (p.index + 1)));
      r.draw(draw_rng, pc.count, b);
    } else {
      const auto at = static_cast<ptrdiff_t>(pc.chunk * kTask), n = static_cast<ptrdiff_t>(pc.count);
      b.xs.assign(r.fixed.xs.begin() + at, r.fixed.xs.begin() + at + n);
      if (!r.fixed.ys.empty()) b.ys.assign(r.fixed.ys.begin() + at, r.fixed.ys.begin() + at + n);
    }
    tags.assign(b.size(), static_cast<uint32_t>(pc.range));
  }
  const uint64_t extra = p.from_bands / p.tasks + (t.index < p.from_bands % p.tasks ? 1 : 0);
  for (uint64_t i = 0; i < extra; ++i) {
    const size_t before = b.size();
    // Half the draws from the bands, half anew from the ranges.
    if (rng() & 1) {
      uint64_t w = rng() % p.band_weights;
      size_t bi = 0;
      while (w >= p.bands[bi].weight) w -= p.bands[bi++].weight;
      p.bands[bi].draw(rng, b);
      tags.push_back(static_cast<uint32_t>(p.ranges.size() + bi));
    } else {
      const size_t ri = rng() % p.ranges.size();
      const Range& r = p.ranges[ri];
      if (r.float32) float32_block(rng() & 0xFFFFFFFF, 1, b);
      else if (r.draw) {
        for (int k = 0; k < 8 && b.size() == before; ++k) r.draw(rng, 1, b);
      } else {
        const size_t j = rng() % r.fixed.size();
        if (r.fixed.ys.empty()) b.add(r.fixed.xs[j]);
        else b.add(r.fixed.xs[j], r.fixed.ys[j]);
      }
      if (b.size() != before) tags.push_back(static_cast<uint32_t>(ri));
    }
  }
  const size_t n = b.size();
  const bool two = f.arity == 2, sincos = f.arity == 0;
  if (!two) b.ys.assign(n, 0);
  for (size_t i = n; i > 1; --i) {  // mixed: common and rare inputs in every vector
    const size_t j = rng() % i;
    std::swap(b.xs[i - 1], b.xs[j]);
    std::swap(b.ys[i - 1], b.ys[j]);
    std::swap(tags[i - 1], tags[j]);
  }
  std::vector<uint64_t> e1(n), e2(sincos ? n : 0);
  for (size_t i = 0; i < n; ++i) expected(f, b.xs[i], b.ys[i], &e1[i], sincos ? &e2[i] : nullptr);

  Buffer bx, by, bs, bc;
  std::vector<uint64_t> got1(kMaxLength), got2(kMaxLength);
  for (size_t li = 0; li < levels_.size(); ++li) {
    const ArrayExports& lib = libs_[li];
    LevelStats& st = stats[t.plan * levels_.size() + li];
    for (size_t i = 0; i < n;) {
      const size_t len = std::min(draw_length(rng), n - i);
      const size_t bytes = 8 * len;
      auto offset = [&] { return rng() % 8 + 8 * (rng() % 4); };
      Placement pl = Placement::kSeparate;
      const uint64_t pick = rng() % 4;  // half the calls in place
      if (pick >= 2) {
        if (two) pl = pick == 2 ? Placement::kOverX : Placement::kOverY;
        else if (!sincos) pl = Placement::kOverX;
      }
      if (sincos) {
        const Placement forms[] = {Placement::kSeparate,     Placement::kSeparate,    Placement::kSinesOverX,
                                   Placement::kCosinesOverX, Placement::kSameOutputs, Placement::kSameOutputsOverX};
        pl = forms[rng() % std::size(forms)];
      }
      // Every buffer: kFill around the array at its offset, the inputs in it.
      struct Region {
        unsigned char* at;
        size_t off;
      };
      auto fill_region = [&](Buffer& buf, size_t off, const uint64_t* src) {
        unsigned char* base = buf.base();
        std::memset(base, kFill, kGuard + off);
        if (src != nullptr) std::memcpy(base + kGuard + off, src, bytes);
        else std::memset(base + kGuard + off, kFill, bytes);
        std::memset(base + kGuard + off + bytes, kFill, kGuard);
        return Region{base + kGuard + off, off};
      };
      const Region rx = fill_region(bx, offset(), &b.xs[i]);
      Region ry{nullptr, 0}, rs{nullptr, 0}, rc{nullptr, 0};
      if (two) ry = fill_region(by, offset(), &b.ys[i]);
      const auto x = reinterpret_cast<const double*>(rx.at);  // at any byte address: the library's promise
      const auto y = reinterpret_cast<const double*>(ry.at);
      if (pl == Placement::kOverX || pl == Placement::kSinesOverX || pl == Placement::kSameOutputsOverX) rs = rx;
      else if (pl == Placement::kOverY) rs = ry;
      else rs = fill_region(bs, offset(), nullptr);
      if (sincos) {
        if (pl == Placement::kCosinesOverX || pl == Placement::kSameOutputsOverX) rc = rx;
        else if (pl == Placement::kSameOutputs) rc = rs;
        else rc = fill_region(bc, offset(), nullptr);
      }
      auto* s = reinterpret_cast<double*>(rs.at);
      auto* c = reinterpret_cast<double*>(rc.at);
      switch (f.kind) {
        case Kind::kExp: lib.Exp(x, s, len); break;
        case Kind::kLog: lib.Log(x, s, len); break;
        case Kind::kPow: lib.Power(x, y, s, len); break;
        case Kind::kSqrt: lib.Sqrt(x, s, len); break;
        case Kind::kSin: lib.Sin(x, s, len); break;
        case Kind::kCos: lib.Cos(x, s, len); break;
        case Kind::kSinCos: lib.SinCos(x, s, c, len); break;
        case Kind::kAtan: lib.Atan(x, s, len); break;
        case Kind::kAbs: lib.Abs(x, s, len); break;
        case Kind::kFloor: lib.Floor(x, s, len); break;
        case Kind::kMod: lib.Mod(x, y, s, len); break;
      }
      // The call: the level, the array's length, offsets and placement.
      auto call = [&] {
        char buf[160];
        std::snprintf(buf, sizeof buf, "[%s] an array of %zu, x at byte offset %zu%s, result at %zu%s, %s",
                      levels_[li].c_str(), len, rx.off, two ? (", y at " + std::to_string(ry.off)).c_str() : "",
                      rs.off, sincos ? (", cosines at " + std::to_string(rc.off)).c_str() : "", placement_name(pl));
        return std::string(buf);
      };
      auto fault = [&](uint64_t e, uint64_t a, size_t k, const char* which) {
        ++st.differ;
        if (st.first.size() >= static_cast<size_t>(opt_.show)) return;
        const uint32_t tag = tags[i + k];
        const std::string from = tag < p.ranges.size() ? "range: " + p.ranges[tag].name
                                                       : "band: " + p.bands[tag - p.ranges.size()].name;
        st.first.push_back({b.xs[i + k], b.ys[i + k], e, a,
                            call() + ", element " + std::to_string(k) + which + " (" + from + ")", false});
      };
      // The results: with one array for both, it holds the cosines.
      const bool same = pl == Placement::kSameOutputs || pl == Placement::kSameOutputsOverX;
      std::memcpy(got1.data(), rs.at, bytes);
      if (sincos && !same) std::memcpy(got2.data(), rc.at, bytes);
      for (size_t k = 0; k < len; ++k) {
        if (!sincos) {
          if (got1[k] != e1[i + k]) fault(e1[i + k], got1[k], k, "");
        } else if (same) {
          if (got1[k] != e2[i + k]) fault(e2[i + k], got1[k], k, ", cosine (the array of both)");
        } else {
          if (got1[k] != e1[i + k]) fault(e1[i + k], got1[k], k, ", sine");
          if (got2[k] != e2[i + k]) fault(e2[i + k], got2[k], k, ", cosine");
        }
      }
      st.compared += len;
      // Nothing written around any array, nor into an input that is not a result.
      auto untouched = [&](const Region& r, const uint64_t* src, const char* what) {
        if (r.at == nullptr) return;
        const bool around = filled(r.at - kGuard - r.off, kGuard + r.off) && filled(r.at + bytes, kGuard);
        const bool kept = src == nullptr || std::memcmp(r.at, src, bytes) == 0;
        if (around && kept) return;
        ++st.differ;
        if (st.first.size() < static_cast<size_t>(opt_.show))
          st.first.push_back({b.xs[i], b.ys[i], 0, 0,
                              call() + (around ? ": wrote into the input " : ": wrote beside ") + what, true});
      };
      const bool x_written = rs.at == rx.at || rc.at == rx.at;
      untouched(rx, x_written ? nullptr : &b.xs[i], "x");
      if (two) untouched(ry, rs.at == ry.at ? nullptr : &b.ys[i], "y");
      if (rs.at != rx.at && rs.at != ry.at) untouched(rs, nullptr, sincos ? "the sines" : "the results");
      if (sincos && rc.at != rx.at && rc.at != rs.at) untouched(rc, nullptr, "the cosines");
      i += len;
    }
    done_ += n;
  }
}

void ArrayRun::worker() {
  std::vector<LevelStats> local(stats_.size());
  for (;;) {
    const size_t k = next_++;
    if (k >= tasks_.size()) break;
    run_task(tasks_[k], local);
  }
  std::lock_guard<std::mutex> g(mu_);
  for (size_t i = 0; i < local.size(); ++i) {
    stats_[i].compared += local[i].compared;
    stats_[i].differ += local[i].differ;
    for (auto& d : local[i].first)
      if (stats_[i].first.size() < static_cast<size_t>(opt_.show)) stats_[i].first.push_back(std::move(d));
  }
}

bool ArrayRun::run(ArrayTotals* totals) {
  const std::vector<const char*> machine = vesk_verify::machine_array_levels();
  const std::vector<std::string> have(machine.begin(), machine.end());
  levels_.clear();
  for (const std::string& l : opt_.levels.empty() ? have : opt_.levels) {
    if (l == "lanes") levels_.insert(levels_.end(), have.begin() + 1, have.end());  // every level but the scalar loop
    else levels_.push_back(l);
  }
  for (const std::string& l : levels_)
    if (std::find(have.begin(), have.end(), l) == have.end()) {
      std::fprintf(stderr, "vesk_campaign: this processor has no array level %s\n", l.c_str());
      return false;
    }
  for (const std::string& l : levels_) {
    ArrayExports e;
    std::string err;
    if (!load_level(opt_.lib, l, &e, &err)) {
      std::fprintf(stderr, "vesk_campaign: %s\n", err.c_str());
      return false;
    }
    libs_.push_back(e);
  }
  std::string names;
  for (const std::string& l : levels_) names += (names.empty() ? "" : ", ") + l;
  std::printf("array library: %s, levels %s\n", opt_.lib.c_str(), names.c_str());
  plan();
  stats_.assign(plans_.size() * levels_.size(), LevelStats{});
  std::printf("array part: %zu tasks on %u threads\n", tasks_.size(), opt_.threads);
  std::fflush(stdout);
  std::atomic<bool> finished{false};
  std::thread progress;
  if (opt_.long_mode || isatty(2))
    progress = std::thread([&] {
      const auto start = std::chrono::steady_clock::now();
      while (!finished) {
        for (int i = 0; i < 100 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (finished) break;
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto d = static_cast<double>(done_.load());
        std::fprintf(stderr, "[%6.0fs] array part: %.3g of %.3g elements, about %.0f s left\n", secs, d,
                     static_cast<double>(total_), d > 0 ? (static_cast<double>(total_) - d) * secs / d : 0.0);
      }
    });
  std::vector<std::thread> ts;
  for (unsigned i = 0; i < std::max(1u, opt_.threads); ++i) ts.emplace_back([this] { worker(); });
  for (auto& t : ts) t.join();
  finished = true;
  if (progress.joinable()) progress.join();

  for (size_t pi = 0; pi < plans_.size(); ++pi) {
    const Plan& p = plans_[pi];
    std::printf("%-7s array inputs per level: %" PRIu64 " from the ranges, %" PRIu64 " from the bands and fresh draws\n",
                p.f->name, p.from_ranges, p.from_bands);
    for (size_t li = 0; li < levels_.size(); ++li) {
      const LevelStats& s = stats_[pi * levels_.size() + li];
      const std::string row = "array " + levels_[li];
      std::printf("%-7s %-44s %12" PRIu64 " %8" PRIu64 " %11d\n", p.f->name, row.c_str(), s.compared, s.differ, 0);
      totals->compared += s.compared;
      totals->differ += s.differ;
    }
  }
  for (size_t pi = 0; pi < plans_.size(); ++pi)
    for (size_t li = 0; li < levels_.size(); ++li)
      for (const ArrayDifference& d : stats_[pi * levels_.size() + li].first) {
        std::string args = hex(d.x);
        if (plans_[pi].f->arity == 2) args += ", " + hex(d.y);
        if (d.memory)
          std::printf("DIFFER array %s, first element (%s), %s\n", plans_[pi].f->name, args.c_str(), d.where.c_str());
        else
          std::printf("DIFFER array %s(%s) %s: expected %s (scalar export), actual %s\n", plans_[pi].f->name,
                      args.c_str(), d.where.c_str(), hex(d.expected).c_str(), hex(d.actual).c_str());
      }
  return true;
}

}  // namespace

bool run_array_part(const ArrayOptions& o, const vesk_verify::Exports& scalar, ArrayTotals* totals) {
  ArrayRun r(o, scalar);
  return r.run(totals);
}

}  // namespace vesk_campaign
