// vesk_array_bench: the array functions at each level next to the scalar
// exports, glibc's scalar libm, glibc's libmvec and SLEEF (AVX2), in one run.
//
//   vesk_array_bench [--icount-file=FILE] [--repetitions=N] [--sweep-file=FILE]
//       times every row at n = 4096 (the arrays drawn in turn from 131,072
//       distinct inputs), n = 4096 repeated (one array of 4096 again and
//       again) and n = 10^6, and prints ns per element and the ratios, with
//       instructions per element from FILE when given; then the cost of sin
//       and cos against the binade of the argument (written to the sweep
//       file too, one "k function peer ns" line each, for plot_sweep.py);
//   vesk_array_bench --rows-only [--vesk-only] [--repetitions=N] [--tsv=FILE]
//       the rows alone (with --vesk-only, the four vesk columns alone), and
//       with --tsv one "config|row|peer ns" line per figure (compare.sh);
//   vesk_array_bench --environment [--repetitions=N]
//       prints only the table of the floating-point environment's cost
//       (printed after the others in a full run too);
//   vesk_array_bench --icount
//       runs one pass of n = 4096 per row and peer between callgrind client
//       requests, for `valgrind --tool=callgrind` (bench/array/run.sh does it).
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "array/environment.h"
#include "array/levels.h"
#include "peers.h"
#include "vesk_array.h"
#include "vesk_exports.h"

namespace {

using Run = std::function<void(const double* x, const double* y, double* r, double* r2, size_t n)>;

// One column's implementation within a row. An empty run marks it as unavailable: no job or count
// is made for it, its entry in best stays 0, and the table prints a dash.
struct Peer {
  std::string name;
  Run run;  // empty: not available here
};

using Inputs = std::shared_ptr<const std::vector<double>>;

struct Row {
  std::string name, range;
  Inputs x, y;  // 10^6 inputs each (y null for one argument)
  std::vector<Peer> peers;
  // The row's name in the instruction counts and the --tsv lines.
  std::string key() const { return name + " " + range; }
};

// kDistinct must be a multiple of kSmall: 131072 / 4096 gives 32 whole arrays. Both lengths passed
// to the loops, 4096 and 10^6, must also be multiples of 4, because the AVX2 peers load and store
// four elements at a time with no tail loop.
constexpr size_t kBig = 1000000, kSmall = 4096, kDistinct = 131072;

// The column order of the tables.
const char* const kColumns[] = {"avx2", "sse2", "scalar loop", "vesk export", "glibc", "libmvec", "SLEEF", "plain AVX2"};
constexpr int kNColumns = 8, kVeskColumns = 4;
enum Column { kAvx2 = 0, kSse2, kScalarLoopColumn, kExport, kGlibc, kMvec, kSleef, kPlain };

Inputs shared(std::vector<double> v) { return std::make_shared<const std::vector<double>>(std::move(v)); }

// n values of draw(rng), from a generator of its own seed.
template <class Draw>
Inputs drawn(uint64_t seed, Draw draw, size_t n = kBig) {
  std::mt19937_64 rng(seed);
  std::vector<double> v(n);
  for (auto& x : v) x = draw(rng);
  return shared(std::move(v));
}
Inputs uniform(uint64_t seed, double lo, double hi) {
  std::uniform_real_distribution<double> d(lo, hi);
  return drawn(seed, d);
}
// |x| = 10^u, u uniform on [lo10, hi10]; of either sign when `both_signs`.
Inputs log_uniform(uint64_t seed, double lo10, double hi10, bool both_signs = false) {
  std::uniform_real_distribution<double> d(lo10, hi10);
  return drawn(seed, [&](std::mt19937_64& g) {
    const double x = std::pow(10.0, d(g));
    return both_signs && (g() & 1) != 0 ? -x : x;
  });
}

// Asked at run time, so that one binary can start on a CPU without AVX2 and leave those columns
// empty.
bool has_avx2() { return __builtin_cpu_supports("avx2"); }

using U = double (*)(double);
using B = double (*)(double, double);
using SC = void (*)(double, double*, double*);

// Turns a scalar function into a Run over an array. The std::function dispatch is paid once per
// array, but the call through f once per element, so that call cost is part of the scalar columns.
Run loop_of(U f) {
  return [f](const double* x, const double*, double* r, double*, size_t n) {
    for (size_t i = 0; i < n; ++i) r[i] = f(x[i]);
  };
}
Run loop_of(B f) {
  return [f](const double* x, const double* y, double* r, double*, size_t n) {
    for (size_t i = 0; i < n; ++i) r[i] = f(x[i], y[i]);
  };
}
// Here the two output arrays take the sine and the cosine; the other scalar loops ignore the
// second one.
Run loop_of(SC f) {
  return [f](const double* x, const double*, double* s, double* c, size_t n) {
    for (size_t i = 0; i < n; ++i) f(x[i], s + i, c + i);
  };
}
// Wraps an AVX2 array loop, or returns an empty Run when the CPU lacks AVX2 or the peer has no
// such function (nullptr in the row).
Run avx(array_bench::Loop1 f) {
  if (!has_avx2() || f == nullptr) return {};
  return [f](const double* x, const double*, double* r, double*, size_t n) { f(x, r, n); };
}
Run avx(array_bench::Loop2 f) {
  if (!has_avx2() || f == nullptr) return {};
  return [f](const double* x, const double* y, double* r, double*, size_t n) { f(x, y, r, n); };
}
Run avx(array_bench::LoopSC f) {
  if (!has_avx2() || f == nullptr) return {};
  return [f](const double* x, const double*, double* s, double* c, size_t n) { f(x, s, c, n); };
}

using vesk::array::Level;
// The member pointer picks one function out of a level's table. It is read here, once, so the
// timed call does not go through the table. A null level gives an empty Run.
Run level_of(const Level* level, vesk::array::Unary Level::*m) {
  if (level == nullptr) return {};
  const auto f = level->*m;
  return [f](const double* x, const double*, double* r, double*, size_t n) { f(x, r, n); };
}
Run level_of(const Level* level, vesk::array::Binary Level::*m) {
  if (level == nullptr) return {};
  const auto f = level->*m;
  return [f](const double* x, const double* y, double* r, double*, size_t n) { f(x, y, r, n); };
}
Run level_of(const Level* level, vesk::array::Pair Level::*m) {
  if (level == nullptr) return {};
  const auto f = level->*m;
  return [f](const double* x, const double*, double* s, double* c, size_t n) { f(x, s, c, n); };
}

void sincos_glibc(double x, double* s, double* c) { ::sincos(x, s, c); }

// The scalar function and the four-lane loop of each form.
template <class F>
struct Form;
template <>
struct Form<vesk::array::Unary> {
  using Scalar = U;
  using Loop = array_bench::Loop1;
};
template <>
struct Form<vesk::array::Binary> {
  using Scalar = B;
  using Loop = array_bench::Loop2;
};
template <>
struct Form<vesk::array::Pair> {
  using Scalar = SC;
  using Loop = array_bench::LoopSC;
};

// The levels this processor runs (four lanes: null without AVX2).
struct Levels {
  const Level* four = nullptr;
  const Level* two = &vesk::array::kLanes2;
  const Level* one = &vesk::array::kScalarLoop;
  Levels() {
#if defined(__x86_64__)
    if (has_avx2()) four = &vesk::array::kLanes4;
#endif
  }
};

// One function's peers, in the order of kColumns.
template <class F>
std::vector<Peer> peers_of(F Level::*m, typename Form<F>::Scalar vesk_export, typename Form<F>::Scalar glibc,
                           typename Form<F>::Loop mvec, typename Form<F>::Loop sleef,
                           typename Form<F>::Loop plain = nullptr) {
  static const Levels levels;
  return {{kColumns[kAvx2], level_of(levels.four, m)},    {kColumns[kSse2], level_of(levels.two, m)},
          {kColumns[kScalarLoopColumn], level_of(levels.one, m)}, {kColumns[kExport], loop_of(vesk_export)},
          {kColumns[kGlibc], loop_of(glibc)},             {kColumns[kMvec], avx(mvec)},
          {kColumns[kSleef], avx(sleef)},                 {kColumns[kPlain], avx(plain)}};
}

// The sine's and cosine's peers.
struct TrigPeers {
  std::vector<Peer> sin, cos, sincos;
};
TrigPeers trig_peers(const vesk_verify::Exports& ex, const array_bench::AvxPeers& p) {
  return {peers_of(&Level::sin, ex.Sin, ::sin, p.mvec_sin, p.sleef_sin),
          peers_of(&Level::cos, ex.Cos, ::cos, p.mvec_cos, p.sleef_cos),
          peers_of(&Level::sincos, ex.SinCos, &sincos_glibc, p.mvec_sincos, p.sleef_sincos)};
}

const array_bench::AvxPeers& four_lane_peers() {
  static const array_bench::AvxPeers none{};
  return has_avx2() ? array_bench::avx_peers() : none;
}

std::vector<Row> make_rows(const vesk_verify::Exports& ex) {
  const auto& p = four_lane_peers();
  const double pi = 3.141592653589793;

  std::vector<Row> rows;
  const auto add = [&](const char* name, const char* range, Inputs x, Inputs y, const std::vector<Peer>& peers) {
    rows.push_back({name, range, std::move(x), std::move(y), peers});
  };

  const auto exp_peers = peers_of(&Level::exp, ex.Exp, ::exp, p.mvec_exp, p.sleef_exp);
  add("exp", "[-700, 700]", uniform(1, -700, 700), nullptr, exp_peers);
  {
    // Past the last finite result and into the subnormal results, each side
    // in turn at random.
    std::uniform_real_distribution<double> over(708, 712), under(-750, -706);
    add("exp", "edges: [708, 712] and [-750, -706]",
        drawn(2, [&](std::mt19937_64& g) { return (g() & 1) != 0 ? over(g) : under(g); }), nullptr, exp_peers);
  }
  add("log", "log-uniform [1e-300, 1e300]", log_uniform(3, -300, 300), nullptr,
      peers_of(&Level::log, ex.Log, ::log, p.mvec_log, p.sleef_log));

  const auto pow_peers = peers_of(&Level::power, ex.Power, ::pow, p.mvec_pow, p.sleef_pow);
  const Inputs pow_x = uniform(5, 0.1, 10);
  add("pow", "x [0.1, 10], y [-50, 50]", pow_x, uniform(6, -50, 50), pow_peers);
  add("pow", "x [0.1, 10], y [-1e3, 1e3]", pow_x, uniform(23, -1e3, 1e3), pow_peers);
  add("pow", "x [0.1, 10], y [-1e6, 1e6]", pow_x, uniform(24, -1e6, 1e6), pow_peers);
  add("pow", "x [0.1, 10], |y| log-uniform [1, 1e300]", pow_x, log_uniform(25, 0, 300, true), pow_peers);
  {
    std::uniform_int_distribution<int> integer(-50, 50), k(-4, 6);
    add("pow", "x [0.1, 10], y an integer in [-50, 50]", pow_x,
        drawn(26, [&](std::mt19937_64& g) { return static_cast<double>(integer(g)); }), pow_peers);
    add("pow", "x [0.1, 10], y = +-2^k, k in [-4, 6]", pow_x, drawn(27, [&](std::mt19937_64& g) {
          const double y = std::ldexp(1.0, k(g));
          return (g() & 1) != 0 ? -y : y;
        }),
        pow_peers);
  }

  const TrigPeers trig = trig_peers(ex, p);
  struct TrigClass {
    const char* range;
    Inputs x;
  };
  const TrigClass trig_classes[] = {
      {"[-pi, pi]", uniform(8, -pi, pi)},
      {"[-1e6, 1e6]", uniform(9, -1e6, 1e6)},
      {"[-1e9, 1e9]", uniform(28, -1e9, 1e9)},
      {"[-1e15, 1e15]", uniform(29, -1e15, 1e15)},
      {"|x| log-uniform [2e6, 1e8]", log_uniform(18, 6.301029995663981, 8, true)},
      {"|x| log-uniform [1e10, 1e300]", log_uniform(10, 10, 300, true)},
  };
  const std::pair<const char*, const std::vector<Peer>*> trig_functions[] = {
      {"sin", &trig.sin}, {"cos", &trig.cos}, {"sincos", &trig.sincos}};
  for (const auto& [name, peers] : trig_functions)
    for (const TrigClass& c : trig_classes) add(name, c.range, c.x, nullptr, *peers);

  add("atan", "[-10, 10]", uniform(11, -10, 10), nullptr,
      peers_of(&Level::atan, ex.Atan, ::atan, p.mvec_atan, p.sleef_atan));
  add("sqrt", "[0, 1e6]", uniform(13, 0, 1e6), nullptr,
      peers_of(&Level::sqrt, ex.Sqrt, ::sqrt, nullptr, p.sleef_sqrt, p.plain_sqrt));
  const Inputs wide = uniform(12, -1e6, 1e6);
  add("abs", "[-1e6, 1e6]", wide, nullptr, peers_of(&Level::abs, ex.Abs, ::fabs, nullptr, p.sleef_abs, p.plain_abs));
  add("floor", "[-1e6, 1e6]", wide, nullptr,
      peers_of(&Level::floor, ex.Floor, ::floor, nullptr, p.sleef_floor, p.plain_floor));

  const auto mod_peers = peers_of(&Level::mod, ex.Mod, ::fmod, nullptr, p.sleef_mod);
  add("mod", "x [1, 1e10], y [0.1, 10]", uniform(14, 1, 1e10), uniform(15, 0.1, 10), mod_peers);
  // 2^997 .. 2^998 over 2^-34 .. 2^-32: exponent gaps of 1030 bits and more.
  add("mod", "gap > 1000 bits: x ~1e300, y ~1e-10", uniform(16, 1e300, 2e300), uniform(17, 1e-10, 2e-10), mod_peers);
  add("mod", "gaps 0 to 3: x, y [1, 8]", uniform(19, 1, 8), uniform(20, 1, 8), mod_peers);
  // 2^1023 .. 2^1024 over subnormals: gaps of 2085 to 2087 bits.
  add("mod", "y subnormal: x ~1e308, y ~1e-320", uniform(21, 1e308, 1.7e308), uniform(22, 1e-320, 4e-320),
      mod_peers);
  return rows;
}

// The three configurations: n, and how many inputs the arrays are drawn from.
struct Config {
  const char* name;
  // n is the length of one call and pool the number of leading inputs it cycles through. pool must
  // be a multiple of n and at most kBig, or measure would read past the inputs.
  size_t n, pool;
};
// These give 32, 1 and 1 slices. The first entry must stay the n = 4096 one, since main prints the
// instruction counts only for index 0, and main's loops expect three entries.
const Config kConfigs[] = {{"n = 4096", kSmall, kDistinct}, {"n = 4096 repeated", kSmall, kSmall}, {"n = 10^6", kBig, kBig}};

// Output arrays, sized for the largest n.
std::vector<double> g_r(kBig), g_r2(kBig);

// ns per element of one measurement: passes over the pool's arrays in turn
// for at least `budget` seconds (bursts of 8 passes between readings of the
// clock for short arrays, one pass for long ones).
double measure(const double* x, const double* y, const Peer& peer, const Config& c, double budget) {
  using clock = std::chrono::steady_clock;
  const size_t slices = c.pool / c.n;
  const int burst = c.n >= kBig ? 1 : 8;
  size_t passes = 0;
  const auto t0 = clock::now();
  double elapsed = 0;
  do {
    for (int k = 0; k < burst; ++k, ++passes) {
      const size_t at = (passes % slices) * c.n;
      peer.run(x + at, y ? y + at : nullptr, g_r.data(), g_r2.data(), c.n);
    }
    elapsed = std::chrono::duration<double>(clock::now() - t0).count();
  } while (elapsed < budget);
  return elapsed * 1e9 / static_cast<double>(passes * c.n);
}
double measure(const Row& row, const Peer& peer, const Config& c, double budget) {
  return measure(row.x->data(), row.y ? row.y->data() : nullptr, peer, c, budget);
}

int count_instructions(const std::vector<Row>& rows) {
  for (const Row& row : rows)
    for (const Peer& peer : row.peers) {
      if (!peer.run) continue;
      const double* x = row.x->data();
      const double* y = row.y ? row.y->data() : nullptr;
      peer.run(x, y, g_r.data(), g_r2.data(), kSmall);  // warm up
      const std::string label = row.key() + "|" + peer.name;
      CALLGRIND_ZERO_STATS;
      peer.run(x + kSmall, y ? y + kSmall : nullptr, g_r.data(), g_r2.data(), kSmall);
      CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
  return 0;
}

// Formats a positive figure. The negated test sends zero, which marks an unmeasured cell, to the
// dash together with negative values and NaN.
std::string fmt(double v, int prec = 2) {
  if (!(v > 0)) return "–";
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", prec, v);
  return b;
}

// Runs every job once per repetition, in an order shuffled anew each time,
// and keeps each job's fastest figure.
template <class Job, class Time>
std::vector<double> fastest(const std::vector<Job>& jobs, int reps, const char* what, Time time) {
  std::vector<double> best(jobs.size(), 0);
  std::vector<size_t> order(jobs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937_64 rng(42);
  for (int rep = 0; rep < reps; ++rep) {
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i : order) {
      const double t = time(jobs[i]);
      if (best[i] == 0 || t < best[i]) best[i] = t;
    }
    std::fprintf(stderr, "%s: repetition %d of %d done\n", what, rep + 1, reps);
  }
  return best;
}

// ns per call of call(k) for k = 0, 1, ... (the fastest of reps passes of
// `calls` calls each).
template <class Call>
double per_call(int reps, size_t calls, Call call) {
  using clock = std::chrono::steady_clock;
  double best = 0;
  for (int rep = 0; rep < reps; ++rep) {
    const auto t0 = clock::now();
    for (size_t k = 0; k < calls; ++k) call(k);
    const double t = std::chrono::duration<double>(clock::now() - t0).count() * 1e9 / static_cast<double>(calls);
    if (best == 0 || t < best) best = t;
  }
  return best;
}

volatile unsigned g_sink;

std::string difference(double v, int prec) {
  char b[32];
  std::snprintf(b, sizeof b, "%+.*f", prec, v);
  return b;
}

// What the floating-point environment of the exports costs (array/
// environment.h): the level's exp entry called directly, which has none of
// it, beside the export vesk_array_Exp from a caller in the default state
// (one read of the control register and a comparison) and from a caller
// rounding upward (the default state set for the call and the caller's
// written back), at n = 1 (the inputs in turn from 131,072 distinct ones)
// and n = 10^6; and the environment's steps alone, timed through the header
// the exports use.
void print_environment_table(const Row& exp_row, int reps) {
  namespace env = vesk::array::environment;
  const vesk::array::Unary entry = vesk::array::current_level().exp;
  const double* x = exp_row.x->data();
  double* r = g_r.data();
  const auto one = [&](vesk::array::Unary f) {
    return per_call(reps, 1u << 22, [&](size_t k) { f(x + (k & (kDistinct - 1)), r + (k & 7), 1); });
  };
  const auto big = [&](vesk::array::Unary f) {
    return per_call(reps, 5, [&](size_t) { f(x, r, kBig); }) / static_cast<double>(kBig);
  };
  const auto check = [&] {
    return per_call(reps, 1u << 22, [](size_t) { g_sink = env::is_default(env::read()); });
  };
  const auto exchange = [&] {
    return per_call(reps, 1u << 22, [](size_t) {
      const env::Control caller = env::read();
      env::enter(caller);
      env::leave(caller);
    });
  };
  struct Line {
    const char* what;
    double n1, n6;
  };
  std::vector<Line> lines;
  lines.push_back({"level entry (no environment)", one(entry), big(entry)});
  lines.push_back({"vesk_array_Exp, caller in the default state", one(vesk_array_Exp), big(vesk_array_Exp)});
  lines.push_back({"environment: read and compare", check(), 0});
  if (std::fesetround(FE_UPWARD) != 0) {
    std::fprintf(stderr, "fesetround(FE_UPWARD) failed\n");
    std::exit(1);
  }
  lines.push_back({"vesk_array_Exp, caller rounding upward", one(vesk_array_Exp), big(vesk_array_Exp)});
  lines.push_back({"environment: read, enter and leave", exchange(), 0});
  std::fesetround(FE_TONEAREST);

  std::printf("\nfloating-point environment (exp, level %s): ns per call at n = 1, per element at n = 10^6; "
              "the export's cost over the level entry\n\n",
              vesk::array::current_level().name);
  std::printf("| call | n = 1 | n = 10^6 | n = 1, over the entry | n = 10^6, over the entry |\n|---|---|---|---|---|\n");
  for (const Line& l : lines) {
    const bool export_line = std::strncmp(l.what, "vesk_array", 10) == 0;
    std::printf("| %s | %s | %s | %s | %s |\n", l.what, fmt(l.n1).c_str(), l.n6 > 0 ? fmt(l.n6, 3).c_str() : "–",
                export_line ? difference(l.n1 - lines[0].n1, 2).c_str() : "–",
                export_line ? difference(l.n6 - lines[0].n6, 3).c_str() : "–");
  }
}

const Row& exp_row(const std::vector<Row>& rows) {
  for (const Row& row : rows)
    if (row.name == "exp") return row;
  std::fprintf(stderr, "no exp row\n");
  std::exit(1);
}

// Instruction counts: "row|peer total" per line (with the label's '|' and
// the peer names' spaces as callgrind wrote them), per element of n = 4096.
std::map<std::string, double> read_counts(const std::string& file) {
  std::map<std::string, double> per_element;
  if (file.empty()) return per_element;
  std::ifstream f(file);
  std::string line;
  while (std::getline(f, line)) {
    const size_t sp = line.rfind(' ');
    if (sp == std::string::npos) continue;
    per_element[line.substr(0, sp)] = std::stod(line.substr(sp + 1)) / static_cast<double>(kSmall);
  }
  return per_element;
}

// Every row at every configuration: best[config][row][column], the fastest
// of the repetitions (0 where the peer is absent or not timed).
using Best = std::vector<std::vector<std::vector<double>>>;
Best time_rows(const std::vector<Row>& rows, int reps, bool vesk_only) {
  struct Job {
    int c;
    size_t r;
    int p;
  };
  std::vector<Job> jobs;
  for (int c = 0; c < 3; ++c)
    for (size_t r = 0; r < rows.size(); ++r)
      for (int p = 0; p < (vesk_only ? kVeskColumns : kNColumns); ++p)
        if (rows[r].peers[p].run) jobs.push_back({c, r, p});
  const std::vector<double> t = fastest(jobs, reps, "rows", [&](const Job& j) {
    return measure(rows[j.r], rows[j.r].peers[j.p], kConfigs[j.c], 0.01);
  });
  Best best(3, std::vector<std::vector<double>>(rows.size(), std::vector<double>(kNColumns, 0)));
  for (size_t i = 0; i < jobs.size(); ++i) best[jobs[i].c][jobs[i].r][jobs[i].p] = t[i];
  return best;
}

void print_rows(const std::vector<Row>& rows, const Best& best, int reps, const std::map<std::string, double>& counts) {
  // The ratios: {numerator, denominator} columns.
  const int ratios[][2] = {{kExport, kAvx2}, {kAvx2, kSleef}, {kAvx2, kMvec}, {kAvx2, kPlain},
                           {kAvx2, kScalarLoopColumn}, {kSse2, kScalarLoopColumn}};
  const int counted[] = {kAvx2, kSse2, kScalarLoopColumn, kExport};
  std::printf("vesk-array, ns per element (fastest of %d repetitions); ratios of times\n", reps);
  for (int c = 0; c < 3; ++c) {
    const bool with_counts = c == 0 && !counts.empty();
    std::printf("\n%s\n\n| function | input |", kConfigs[c].name);
    int columns = 2;
    for (const char* col : kColumns) std::printf(" %s |", col), ++columns;
    for (const auto& q : ratios) std::printf(" %s / %s |", kColumns[q[0]], kColumns[q[1]]), ++columns;
    if (with_counts) {
      std::printf(" instr/elt");
      for (int p : counted) std::printf(" %s |", kColumns[p]), ++columns;
    }
    std::printf("\n|");
    for (int i = 0; i < columns; ++i) std::printf("---|");
    std::printf("\n");
    for (size_t r = 0; r < rows.size(); ++r) {
      const auto& b = best[c][r];
      std::printf("| %s | %s |", rows[r].name.c_str(), rows[r].range.c_str());
      for (int p = 0; p < kNColumns; ++p) std::printf(" %s |", fmt(b[p]).c_str());
      for (const auto& q : ratios)
        std::printf(" %s |", b[q[0]] > 0 && b[q[1]] > 0 ? fmt(b[q[0]] / b[q[1]]).c_str() : "–");
      if (with_counts)
        for (int p : counted) {
          const auto it = counts.find(rows[r].key() + "|" + kColumns[p]);
          std::printf(" %s |", it == counts.end() ? "–" : fmt(it->second, 1).c_str());
        }
      std::printf("\n");
    }
  }
}

void write_tsv(const std::string& file, const std::vector<Row>& rows, const Best& best) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
  for (int c = 0; c < 3; ++c)
    for (size_t r = 0; r < rows.size(); ++r)
      for (int p = 0; p < kNColumns; ++p)
        if (best[c][r][p] > 0)
          std::fprintf(f, "%s|%s|%s %.6f\n", kConfigs[c].name, rows[r].key().c_str(), kColumns[p], best[c][r][p]);
  std::fclose(f);
}

// sin and cos against the binade of |x|: for each k, 131,072 inputs with
// |x| uniform in [2^k, 2^(k+1)) and a random sign, timed at n = 4096 as the
// rows are, for the avx2 level, the scalar loop, SLEEF and glibc.
std::vector<int> sweep_binades() {
  std::vector<int> ks;
  for (int k = -30; k < -2; k += 4) ks.push_back(k);
  for (int k = -2; k <= 40; ++k) ks.push_back(k);
  for (int k = 44; k <= 124; k += 8) ks.push_back(k);
  for (int k = 160; k <= 1023; k += 48) ks.push_back(k);
  ks.push_back(1023);
  return ks;
}

void sweep(const vesk_verify::Exports& ex, int reps, const std::string& file) {
  const TrigPeers trig = trig_peers(ex, four_lane_peers());
  const int columns[] = {kAvx2, kScalarLoopColumn, kSleef, kGlibc};
  const std::pair<const char*, const std::vector<Peer>*> functions[] = {{"sin", &trig.sin}, {"cos", &trig.cos}};
  const std::vector<int> ks = sweep_binades();
  std::vector<Inputs> inputs;
  for (int k : ks) {
    std::uniform_real_distribution<double> m(1, 2);
    inputs.push_back(drawn(1000 + static_cast<uint64_t>(k + 100), [&](std::mt19937_64& g) {
      const double x = std::ldexp(m(g), k);
      return (g() & 1) != 0 ? -x : x;
    }, kDistinct));
  }
  struct Job {
    size_t k;
    int f, p;
  };
  std::vector<Job> jobs;
  for (size_t k = 0; k < ks.size(); ++k)
    for (int f = 0; f < 2; ++f)
      for (int p : columns)
        if ((*functions[f].second)[p].run) jobs.push_back({k, f, p});
  const std::vector<double> t = fastest(jobs, reps, "sweep", [&](const Job& j) {
    return measure(inputs[j.k]->data(), nullptr, (*functions[j.f].second)[j.p], kConfigs[0], 0.01);
  });
  std::map<std::tuple<size_t, int, int>, double> at;
  for (size_t i = 0; i < jobs.size(); ++i) at[{jobs[i].k, jobs[i].f, jobs[i].p}] = t[i];

  std::printf("\nsin and cos against the binade of the argument: ns per element at n = 4096, |x| in [2^k, 2^(k+1)) "
              "(131,072 distinct inputs, either sign)\n\n| k |");
  for (const auto& fn : functions)
    for (int p : columns) std::printf(" %s %s |", fn.first, kColumns[p]);
  std::printf("\n|---|");
  for (size_t i = 0; i < 2 * std::size(columns); ++i) std::printf("---|");
  std::printf("\n");
  std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "w");
  if (!file.empty() && f == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
  for (size_t k = 0; k < ks.size(); ++k) {
    std::printf("| %d |", ks[k]);
    for (int fn = 0; fn < 2; ++fn)
      for (int p : columns) {
        const auto it = at.find({k, fn, p});
        const double v = it == at.end() ? 0 : it->second;
        std::printf(" %s |", fmt(v).c_str());
        if (f != nullptr && v > 0) std::fprintf(f, "%d\t%s\t%s\t%.6f\n", ks[k], functions[fn].first, kColumns[p], v);
      }
    std::printf("\n");
  }
  if (f != nullptr) std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string icount_file, tsv_file, sweep_file;
  int reps = 5;
  bool icount = false, environment_only = false, rows_only = false, vesk_only = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--icount") == 0) icount = true;
    else if (std::strcmp(argv[i], "--environment") == 0) environment_only = true;
    else if (std::strcmp(argv[i], "--rows-only") == 0) rows_only = true;
    else if (std::strcmp(argv[i], "--vesk-only") == 0) vesk_only = true;
    else if (std::strncmp(argv[i], "--icount-file=", 14) == 0) icount_file = argv[i] + 14;
    else if (std::strncmp(argv[i], "--tsv=", 6) == 0) tsv_file = argv[i] + 6;
    else if (std::strncmp(argv[i], "--sweep-file=", 13) == 0) sweep_file = argv[i] + 13;
    else if (std::strncmp(argv[i], "--repetitions=", 14) == 0) reps = std::atoi(argv[i] + 14);
    else {
      std::fprintf(stderr,
                   "usage: %s [--icount | --environment | --rows-only [--vesk-only] [--tsv=FILE]] "
                   "[--icount-file=FILE] [--sweep-file=FILE] [--repetitions=N]\n",
                   argv[0]);
      return 2;
    }
  }
  if (reps < 1) {
    std::fprintf(stderr, "--repetitions must be at least 1\n");
    return 2;
  }
  // The scalar exports of libvesk.so.
  const vesk_verify::Exports ex = vesk_verify::load_or_exit(vesk_verify::default_library_path());
  const std::vector<Row> rows = make_rows(ex);
  if (icount) return count_instructions(rows);
  if (environment_only) {
    print_environment_table(exp_row(rows), reps);
    return 0;
  }
  const Best best = time_rows(rows, reps, vesk_only);
  print_rows(rows, best, reps, read_counts(icount_file));
  if (!tsv_file.empty()) write_tsv(tsv_file, rows, best);
  if (rows_only) return 0;
  sweep(ex, reps, sweep_file);
  print_environment_table(exp_row(rows), reps);
  return 0;
}
