// Errors of the math exports in units in the last place, against MPFR.
#include "ulp.h"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <tuple>

#include <sys/stat.h>

#include "bits.h"
#include "catalogue.h"

namespace vesk_accuracy {
namespace {

using vesk_verify::Exports;

constexpr mpfr_prec_t kPrec = 160;
constexpr mpfr_prec_t kModPrec = 2200;  // x mod y + y is exact: exponents differ by < 2100
// Each chunk has its own partial report in run, so this size also fixes how the sums are grouped;
// changing it can change the last bits of sum_ulps.
constexpr uint64_t kChunk = 1 << 16;    // inputs a thread takes at a time

uint64_t bits_of(double x) { return std::bit_cast<uint64_t>(x); }
using vesk_test::val;

// splitmix64's finaliser: a bijection that mixes every bit of z.
uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Random word `lane` of input i: a function of the seed and i alone.
uint64_t word(uint64_t seed, uint64_t i, uint64_t lane) {
  // With lane 0 or 1, 2 * i + lane + 1 differs for each pair of input and lane: input 3 uses 7 and
  // 8. The multiplier is odd and mix is a bijection, so different counters give different words
  // under one seed.
  return mix(mix(seed) + 0x9E3779B97F4A7C15ull * (2 * i + lane + 1));
}

// The binary64 values in order: +0 and -0 share place 0.
int64_t place(double x) {
  const uint64_t b = bits_of(x);
  const int64_t m = static_cast<int64_t>(b & 0x7FFFFFFFFFFFFFFFull);
  // Negating the magnitude makes negative values run in numeric order: the smallest negative
  // subnormal has place -1, the smallest positive one place 1.
  return (b >> 63) ? -m : m;
}
double from_place(int64_t k) {
  // Inverse of place, except that place 0 comes back as +0, so -0 is lost on the round trip.
  return k < 0 ? val(static_cast<uint64_t>(-k) | 0x8000000000000000ull) : val(static_cast<uint64_t>(k));
}

double draw(const Range& r, uint64_t u) {
  if (r.lo == r.hi) return r.lo;
  if (r.bits) {
    const int64_t a = place(r.lo), b = place(r.hi);
    // Subtracted as unsigned because the distance between two places of opposite sign can exceed
    // the int64_t range.
    const uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a) + 1;  // at most 2^64 - 2^53
    // The high half of the 128-bit product scales u to 0 .. span - 1 without a division: for span
    // 4, u = 2^63 gives k = 2.
    const uint64_t k = static_cast<uint64_t>((static_cast<unsigned __int128>(u) * span) >> 64);
    return from_place(static_cast<int64_t>(static_cast<uint64_t>(a) + k));
  }
  const double t = static_cast<double>(u >> 11) * 0x1p-53;  // [0, 1)
  double v = r.hi - r.lo;
  // When hi - lo overflows, as for -1.7e308 to 1.7e308, the interpolation is done on halved
  // bounds, whose difference stays finite, and doubled at the end.
  v = std::isfinite(v) ? r.lo + t * v : 2.0 * (0.5 * r.lo + t * (0.5 * r.hi - 0.5 * r.lo));
  // Rounding in the interpolation may step just past a bound, so the result is brought back into
  // the range.
  return std::clamp(v, r.lo, r.hi);
}

double call(const Exports& e, const std::string& fn, double x, double y) {
  if (fn == "exp") return e.Exp(x);
  if (fn == "log") return e.Log(x);
  if (fn == "sin") return e.Sin(x);
  if (fn == "cos") return e.Cos(x);
  if (fn == "atan") return e.Atan(x);
  if (fn == "sqrt") return e.Sqrt(x);
  if (fn == "floor") return e.Floor(x);
  if (fn == "abs") return e.Abs(x);
  if (fn == "pi") return e.getPi();
  if (fn == "pow") return e.Power(x, y);
  // Any name not matched above lands here too; for an unknown one, exact then returns false and
  // measure_with skips the input.
  return e.Mod(x, y);
}

// Working values of one thread.
struct Scratch {
  mpfr_t v, t, u, d;
  // The null mpfr_ptr ends the variadic list. The cast gives it the pointer type MPFR reads there.
  Scratch() { mpfr_inits2(kPrec, v, t, u, d, static_cast<mpfr_ptr>(nullptr)); }
  ~Scratch() { mpfr_clears(v, t, u, d, static_cast<mpfr_ptr>(nullptr)); }
  // An mpfr_t points to its allocated digits, so a copied Scratch would clear the same memory
  // twice.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// The exact value of fn at (x, y) into s.v; false when it has no finite one.
bool exact(const std::string& fn, double x, double y, Scratch& s) {
  // Setting the precision discards the old value and is repeated on each call, since one Scratch
  // may serve mod and then another function. The doubles set next fit exactly in 160 bits.
  mpfr_set_prec(s.v, fn == "mod" ? kModPrec : kPrec);
  mpfr_set_d(s.t, x, MPFR_RNDN);
  mpfr_set_d(s.u, y, MPFR_RNDN);
  if (fn == "exp") mpfr_exp(s.v, s.t, MPFR_RNDN);
  else if (fn == "log") mpfr_log(s.v, s.t, MPFR_RNDN);
  else if (fn == "sin") mpfr_sin(s.v, s.t, MPFR_RNDN);
  else if (fn == "cos") mpfr_cos(s.v, s.t, MPFR_RNDN);
  else if (fn == "atan") mpfr_atan(s.v, s.t, MPFR_RNDN);
  else if (fn == "sqrt") mpfr_sqrt(s.v, s.t, MPFR_RNDN);
  else if (fn == "floor") mpfr_floor(s.v, s.t);
  else if (fn == "abs") mpfr_abs(s.v, s.t, MPFR_RNDN);
  else if (fn == "pi") mpfr_const_pi(s.v, MPFR_RNDN);
  else if (fn == "pow") mpfr_pow(s.v, s.t, s.u, MPFR_RNDN);
  else if (fn == "mod") {
    // the modulus with the divisor's sign: fmod (exact), plus y when the signs differ
    mpfr_fmod(s.v, s.t, s.u, MPFR_RNDN);
    // For x = -7, y = 3, fmod gives -1; the signs differ, so 3 is added and v = 2. A zero
    // remainder stays zero. With x = -1 and y = +infinity the sum is infinite, and the input is
    // refused below.
    if (mpfr_sgn(s.v) != 0 && (mpfr_sgn(s.v) < 0) != std::signbit(y)) mpfr_add(s.v, s.v, s.u, MPFR_RNDN);
  } else {
    return false;
  }
  // MPFR's exponent range is far wider than binary64's, so exp(1000) is finite here and must be
  // refused by its exponent. Zero is tested first because it has no exponent to read.
  return mpfr_number_p(s.v) != 0 && (mpfr_zero_p(s.v) || mpfr_get_exp(s.v) <= 1024);
}

// |r - v| / ulp(v) for a finite v within the binary64 range.
double ulp_error(double r, Scratch& s) {
  // A zero v has no exponent and so no ulp: either zero counts as exact, anything else as
  // infinitely wrong.
  if (mpfr_zero_p(s.v)) return r == 0.0 ? 0.0 : INFINITY;
  const long e = mpfr_get_exp(s.v);  // |v| = m 2^e, 1/2 <= m < 1
  // For v = 1, e is 1 and the ulp is 2^-52. The lower limit is the spacing of the subnormals,
  // which stops shrinking there.
  const long ulp_exp = std::max(e - 53, -1074L);
  // The 64 extra bits keep rounding in the subtraction negligible beside the error measured. This
  // must precede mpfr_set_d, as changing the precision loses the value.
  mpfr_set_prec(s.d, mpfr_get_prec(s.v) + 64);
  mpfr_set_d(s.d, r, MPFR_RNDN);
  mpfr_sub(s.d, s.d, s.v, MPFR_RNDN);
  // Scaling by a power of two only shifts the exponent, so dividing by the ulp adds no rounding
  // error.
  mpfr_mul_2si(s.d, s.d, -ulp_exp, MPFR_RNDN);
  const double u = std::fabs(mpfr_get_d(s.d, MPFR_RNDN));
  mpfr_set_prec(s.d, kPrec);
  return u;
}

enum class Outcome { kMeasured, kSkipped, kSnapped };

// Fills *p in stages: x, y and result for any outcome, nearest unless the input is skipped, ulps
// only when measured. The other fields keep what the caller had in them.
Outcome measure_with(const Exports& e, const std::string& fn, double x, double y, Scratch& s, Point* p) {
  p->x = x;
  p->y = y;
  p->result = call(e, fn, x, y);
  if (!exact(fn, x, y, s) || !std::isfinite(p->result)) return Outcome::kSkipped;
  p->nearest = mpfr_get_d(s.v, MPFR_RNDN);
  // Kept apart from the measured errors, since a zero in place of a remainder near y would be a
  // huge count of ulps and swamp the maximum.
  if (fn == "mod" && p->result == 0.0 && !mpfr_zero_p(s.v)) return Outcome::kSnapped;
  p->ulps = ulp_error(p->result, s);
  return Outcome::kMeasured;
}

// The index breaks ties, so the points of one run have a strict order that doesn't depend on when
// they were measured.
bool worse(const Point& a, const Point& b) { return a.ulps != b.ulps ? a.ulps > b.ulps : a.index < b.index; }

void keep_worst(std::vector<Point>& w, const Point& p, int keep) {
  // Without this return, keep = 0 would reach w.back() on an empty vector.
  if (keep <= 0) return;
  // w is sorted worst first, so a full list can turn p away by looking at its last entry alone.
  if (static_cast<int>(w.size()) == keep && !worse(p, w.back())) return;
  w.insert(std::upper_bound(w.begin(), w.end(), p, worse), p);
  if (static_cast<int>(w.size()) > keep) w.pop_back();
}

}  // namespace

int arity(const std::string& fn) {
  if (fn == "pi") return 0;
  if (fn == "pow" || fn == "mod") return 2;
  for (const char* f : kFunctions)
    if (fn == f) return 1;
  return -1;
}

bool measure(const Exports& e, const std::string& fn, double x, double y, Point* p, bool* snapped) {
  Scratch s;
  const Outcome o = measure_with(e, fn, x, y, s, p);
  if (snapped != nullptr) *snapped = o == Outcome::kSnapped;
  return o == Outcome::kMeasured;
}

Report run(const Exports& e, const Request& request) {
  const uint64_t n = request.fn == "pi" ? 1 : request.count;
  const uint64_t chunks = (n + kChunk - 1) / kChunk;
  // Sized once, before the threads start: a thread writes only to the part whose chunk it has
  // claimed, so no lock is needed.
  std::vector<Report> parts(chunks);
  std::atomic<uint64_t> next{0};
  auto work = [&] {
    Scratch s;
    for (uint64_t c; (c = next.fetch_add(1)) < chunks;) {
      Report& r = parts[c];
      for (uint64_t i = c * kChunk; i < std::min(n, (c + 1) * kChunk); ++i) {
        double x = draw(request.x, word(request.seed, i, 0)), y = 0;
        if (arity(request.fn) == 2) {
          y = draw(request.y, word(request.seed, i, 1));
          // Rounding comes after the draw and may leave the range: a y drawn from [0.2, 0.4]
          // becomes 0.
          if (request.integer_y) y = std::round(y);
        }
        Point p;
        p.index = i;
        switch (measure_with(e, request.fn, x, y, s, &p)) {
          // Here continue moves on to the next input, while break below leaves only the switch and
          // goes on to the sums.
          case Outcome::kSkipped: ++r.skipped; continue;
          case Outcome::kSnapped: ++r.snapped; continue;
          case Outcome::kMeasured: break;
        }
        ++r.measured;
        r.sum_ulps += p.ulps;
        r.max_ulps = std::max(r.max_ulps, p.ulps);
        // Keeping the worst of each chunk loses nothing: a point among the worst of the whole run
        // is also among the worst of its own chunk.
        keep_worst(r.worst, p, request.keep);
      }
    }
    // MPFR may cache constants such as pi per thread, so each worker releases its own before it
    // ends.
    mpfr_free_cache();
  };
  // No more threads than chunks, and at least one even for a request of 0. The calling thread is
  // one of them, so the pool holds one fewer.
  const unsigned threads = std::max(1u, std::min<unsigned>(request.threads, static_cast<unsigned>(std::max<uint64_t>(chunks, 1))));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  // Merged in chunk order, so that the sums are the same whatever the threads.
  Report all;
  for (const Report& r : parts) {
    all.measured += r.measured;
    all.skipped += r.skipped;
    all.snapped += r.snapped;
    all.sum_ulps += r.sum_ulps;
    all.max_ulps = std::max(all.max_ulps, r.max_ulps);
    for (const Point& p : r.worst) keep_worst(all.worst, p, request.keep);
  }
  return all;
}

namespace {

// The function a catalogue file is named after ("exp" for .../exp.txt).
std::string function_of(const std::string& path) {
  // Without a slash, find_last_of returns npos, and npos + 1 wraps to 0, which takes the whole
  // path.
  std::string stem = path.substr(path.find_last_of('/') + 1);
  const size_t dot = stem.rfind(".txt");
  if (dot != std::string::npos && dot + 4 == stem.size()) stem.erase(dot);
  return stem;
}

bool read_file(const std::string& path, const std::string& group, std::vector<Case>* cases, std::string* error) {
  const std::string fn = function_of(path);
  const int want = arity(fn);
  // This refuses pi (arity 0) as well as unknown names (-1), because a catalogue entry needs an
  // argument.
  if (want < 1) {
    *error = path + ": not a function's catalogue (its name must be one of exp log pow sqrt sin cos atan abs floor mod)";
    return false;
  }
  vesk_catalogue::Catalogue c;
  if (!vesk_catalogue::read(path, &c, error)) return false;
  for (const auto& g : c.groups) {
    // A group name that matches nothing is no error: the file adds no cases and the call still
    // succeeds.
    if (!group.empty() && g.name != group) continue;
    for (const auto& e : g.entries) {
      if (e.arguments != want) continue;  // a threshold of one argument of pow
      cases->push_back({fn, e.x, e.y, e.comment, path, e.line});
    }
  }
  return true;
}

}  // namespace

bool read_cases(const std::string& path, const std::string& group, std::vector<Case>* cases, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) return read_file(path, group, cases, error);
  // Cases are appended file by file, so after a failure *cases still holds those of the files read
  // before it.
  for (const std::string& name : vesk_catalogue::files())
    if (arity(name) >= 1 && !read_file(path + "/" + name + ".txt", group, cases, error)) return false;
  return true;
}

bool catalogue_inputs(const std::string& path, std::vector<Case>* inputs, std::string* error) {
  constexpr uint64_t kSign = 0x8000000000000000ull;
  std::vector<Case> listed;
  if (!read_cases(path, "", &listed, error)) return false;
  std::vector<Case> all;
  for (const Case& c : listed) {
    // The second name is empty except for sin, whose entries are taken again for cos; the empty
    // one is skipped.
    for (const std::string& fn : {c.fn, std::string(c.fn == "sin" ? "cos" : "")}) {
      if (fn.empty()) continue;
      Case k = c;
      k.fn = fn;
      all.push_back(k);
      if (arity(fn) == 1) {
        // Flipping the sign bit works on an entry of either sign, and on zero it gives the other
        // zero.
        k.x ^= kSign;
        all.push_back(k);
      }
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    vesk_catalogue::Catalogue shared;
    if (!vesk_catalogue::read(path + "/shared.txt", &shared, error)) return false;
    // Each shared value appears here twice, once per sign, with fn left blank until a function
    // takes it. Ten entries make 20 values, and so 400 pairs for each two-argument function.
    std::vector<Case> values;
    for (const auto& g : shared.groups)
      for (const auto& e : g.entries)
        for (uint64_t sign : {uint64_t{0}, kSign}) values.push_back({"", e.x ^ sign, 0, e.comment, shared.path, e.line});
    for (const char* fn : kFunctions) {
      if (arity(fn) == 1) {
        for (Case v : values) {
          v.fn = fn;
          all.push_back(v);
        }
      } else if (arity(fn) == 2) {
        for (const Case& a : values)
          for (const Case& b : values) all.push_back({fn, a.x, b.x, a.comment + ", " + b.comment, a.file, a.line});
      }
    }
  }
  const auto key = [](const Case& c) { return std::make_tuple(c.fn, c.x, c.y); };
  // Stability decides which duplicate survives: the first one pushed, so a function's own entry
  // keeps its comment and line over a shared value with the same bits. Keys compare bit patterns,
  // so +0 and -0 remain separate inputs.
  std::stable_sort(all.begin(), all.end(), [&](const Case& a, const Case& b) { return key(a) < key(b); });
  all.erase(std::unique(all.begin(), all.end(), [&](const Case& a, const Case& b) { return key(a) == key(b); }), all.end());
  *inputs = std::move(all);
  return true;
}

// Asks the library in use at run time, not the header compiled against.
std::string oracle_version() { return std::string("MPFR ") + mpfr_get_version(); }

}  // namespace vesk_accuracy
