// vesk_array_bench: the array functions at each level next to the scalar
// exports, glibc's scalar libm, glibc's libmvec and SLEEF (AVX2), in one run.
//
//   vesk_array_bench [--icount-file=FILE] [--repetitions=N]
//       times every row at n = 4096 (the arrays drawn in turn from 131,072
//       distinct inputs), n = 4096 repeated (one array of 4096 again and
//       again) and n = 10^6, and prints ns per element and the ratios, with
//       instructions per element from FILE when given;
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
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "array/environment.h"
#include "array/levels.h"
#include "peers.h"
#include "vesk_array.h"
#include "vesk_exports.h"

namespace {

using Run = std::function<void(const double* x, const double* y, double* r, double* r2, size_t n)>;

struct Peer {
  std::string name;
  Run run;  // empty: not available here
};

struct Row {
  std::string name, range;
  std::vector<double> x, y;  // 10^6 inputs each (y empty for one argument)
  std::vector<Peer> peers;
};

constexpr size_t kBig = 1000000, kSmall = 4096, kDistinct = 131072;

// The column order of the tables.
const char* const kColumns[] = {"avx2", "sse2", "scalar loop", "vesk export", "glibc", "libmvec", "SLEEF", "plain AVX2"};
constexpr int kNColumns = 8;

std::vector<double> uniform(uint64_t seed, double lo, double hi, size_t n = kBig) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(n);
  for (auto& x : v) x = d(rng);
  return v;
}
std::vector<double> log_uniform(uint64_t seed, double lo10, double hi10) {
  auto v = uniform(seed, lo10, hi10);
  for (auto& x : v) x = std::pow(10.0, x);
  return v;
}

bool has_avx2() { return __builtin_cpu_supports("avx2"); }

using U = double (*)(double);
using B = double (*)(double, double);
using SC = void (*)(double, double*, double*);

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
Run loop_of(SC f) {
  return [f](const double* x, const double*, double* s, double* c, size_t n) {
    for (size_t i = 0; i < n; ++i) f(x[i], s + i, c + i);
  };
}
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

std::vector<Row> make_rows() {
  const Level* four = nullptr;
#if defined(__x86_64__)
  if (has_avx2()) four = &vesk::array::kLanes4;
#endif
  const Level* two = &vesk::array::kLanes2;
  const Level* one = &vesk::array::kScalarLoop;
  static const array_bench::AvxPeers none{};
  const auto& p = has_avx2() ? array_bench::avx_peers() : none;
  const double pi = 3.141592653589793;
  // The scalar exports of libvesk.so.
  const vesk_verify::Exports ex = vesk_verify::load_or_exit(vesk_verify::default_library_path());

  std::vector<Row> rows;
  const auto unary = [&](const char* name, const char* range, std::vector<double> x, vesk::array::Unary Level::*m,
                         U e, U glibc, array_bench::Loop1 mvec, array_bench::Loop1 sleef,
                         array_bench::Loop1 plain) {
    rows.push_back({name, range, std::move(x), {},
                    {{kColumns[0], level_of(four, m)}, {kColumns[1], level_of(two, m)},
                     {kColumns[2], level_of(one, m)}, {kColumns[3], loop_of(e)},
                     {kColumns[4], loop_of(glibc)}, {kColumns[5], avx(mvec)}, {kColumns[6], avx(sleef)},
                     {kColumns[7], avx(plain)}}});
  };
  const auto binary = [&](const char* name, const char* range, std::vector<double> x, std::vector<double> y,
                          vesk::array::Binary Level::*m, B e, B glibc, array_bench::Loop2 mvec,
                          array_bench::Loop2 sleef) {
    rows.push_back({name, range, std::move(x), std::move(y),
                    {{kColumns[0], level_of(four, m)}, {kColumns[1], level_of(two, m)},
                     {kColumns[2], level_of(one, m)}, {kColumns[3], loop_of(e)},
                     {kColumns[4], loop_of(glibc)}, {kColumns[5], avx(mvec)}, {kColumns[6], avx(sleef)},
                     {kColumns[7], Run()}}});
  };
  unary("exp", "[-700, 700]", uniform(1, -700, 700), &Level::exp, ex.Exp, ::exp, p.mvec_exp,
        p.sleef_exp, nullptr);
  unary("log", "log-uniform [1e-300, 1e300]", log_uniform(3, -300, 300), &Level::log, ex.Log, ::log,
        p.mvec_log, p.sleef_log, nullptr);
  binary("pow", "x [0.1, 10], y [-50, 50]", uniform(5, 0.1, 10), uniform(6, -50, 50), &Level::power,
         ex.Power, ::pow, p.mvec_pow, p.sleef_pow);
  const auto trig = [&](const char* range, const std::vector<double>& x) {
    unary("sin", range, x, &Level::sin, ex.Sin, ::sin, p.mvec_sin, p.sleef_sin, nullptr);
    unary("cos", range, x, &Level::cos, ex.Cos, ::cos, p.mvec_cos, p.sleef_cos, nullptr);
    const SC e = ex.SinCos;
    rows.push_back({"sincos", range, x, {},
                    {{kColumns[0], level_of(four, &Level::sincos)}, {kColumns[1], level_of(two, &Level::sincos)},
                     {kColumns[2], level_of(one, &Level::sincos)}, {kColumns[3], loop_of(e)},
                     {kColumns[4], loop_of(&sincos_glibc)}, {kColumns[5], avx(p.mvec_sincos)},
                     {kColumns[6], avx(p.sleef_sincos)}, {kColumns[7], Run()}}});
  };
  trig("[-pi, pi]", uniform(8, -pi, pi));
  trig("[-1e6, 1e6]", uniform(9, -1e6, 1e6));
  unary("atan", "[-10, 10]", uniform(11, -10, 10), &Level::atan, ex.Atan, ::atan, p.mvec_atan,
        p.sleef_atan, nullptr);
  unary("sqrt", "[0, 1e6]", uniform(13, 0, 1e6), &Level::sqrt, ex.Sqrt, ::sqrt, nullptr, p.sleef_sqrt,
        p.plain_sqrt);
  unary("abs", "[-1e6, 1e6]", uniform(12, -1e6, 1e6), &Level::abs, ex.Abs, ::fabs, nullptr, p.sleef_abs,
        p.plain_abs);
  unary("floor", "[-1e6, 1e6]", uniform(12, -1e6, 1e6), &Level::floor, ex.Floor, ::floor, nullptr,
        p.sleef_floor, p.plain_floor);
  binary("mod", "x [1, 1e10], y [0.1, 10]", uniform(14, 1, 1e10), uniform(15, 0.1, 10), &Level::mod,
         ex.Mod, ::fmod, nullptr, p.sleef_mod);
  return rows;
}

// The three configurations: n, and how many inputs the arrays are drawn from.
struct Config {
  const char* name;
  size_t n, pool;
};
const Config kConfigs[] = {{"n = 4096", kSmall, kDistinct}, {"n = 4096 repeated", kSmall, kSmall}, {"n = 10^6", kBig, kBig}};

// Output arrays, sized for the largest n.
std::vector<double> g_r(kBig), g_r2(kBig);

// ns per element of one measurement: passes over the pool's arrays in turn
// for at least `budget` seconds.
double measure(const Row& row, const Peer& peer, const Config& c, double budget) {
  using clock = std::chrono::steady_clock;
  const double* y = row.y.empty() ? nullptr : row.y.data();
  const size_t slices = c.pool / c.n;
  size_t passes = 0;
  const auto t0 = clock::now();
  double elapsed = 0;
  do {
    for (int k = 0; k < 8; ++k, ++passes) {
      const size_t at = (passes % slices) * c.n;
      peer.run(row.x.data() + at, y ? y + at : nullptr, g_r.data(), g_r2.data(), c.n);
    }
    elapsed = std::chrono::duration<double>(clock::now() - t0).count();
  } while (elapsed < budget);
  return elapsed * 1e9 / static_cast<double>(passes * c.n);
}

// A row's name in the instruction counts: the function, and its range when
// an earlier row has the same function.
std::string count_key(const std::vector<Row>& rows, size_t r) {
  for (size_t k = 0; k < r; ++k)
    if (rows[k].name == rows[r].name) return rows[r].name + " " + rows[r].range;
  return rows[r].name;
}

int count_instructions(const std::vector<Row>& rows) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (const Peer& peer : rows[r].peers) {
      if (!peer.run) continue;
      const Row& row = rows[r];
      const double* y = row.y.empty() ? nullptr : row.y.data();
      peer.run(row.x.data(), y, g_r.data(), g_r2.data(), kSmall);  // warm up
      const std::string label = count_key(rows, r) + "|" + peer.name;
      CALLGRIND_ZERO_STATS;
      peer.run(row.x.data() + kSmall, y ? y + kSmall : nullptr, g_r.data(), g_r2.data(), kSmall);
      CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
  return 0;
}

std::string fmt(double v, int prec = 2) {
  if (!(v > 0)) return "–";
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", prec, v);
  return b;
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
  const double* x = exp_row.x.data();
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

}  // namespace

int main(int argc, char** argv) {
  std::string icount_file;
  int reps = 5;
  bool icount = false, environment_only = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--icount") == 0) icount = true;
    else if (std::strcmp(argv[i], "--environment") == 0) environment_only = true;
    else if (std::strncmp(argv[i], "--icount-file=", 14) == 0) icount_file = argv[i] + 14;
    else if (std::strncmp(argv[i], "--repetitions=", 14) == 0) reps = std::atoi(argv[i] + 14);
    else {
      std::fprintf(stderr, "usage: %s [--icount | --icount-file=FILE | --environment] [--repetitions=N]\n", argv[0]);
      return 2;
    }
  }
  const std::vector<Row> rows = make_rows();
  if (icount) return count_instructions(rows);
  if (environment_only) {
    print_environment_table(exp_row(rows), reps);
    return 0;
  }

  // Instruction counts: "row|peer total" per line (with the label's '|' and
  // the peer names' spaces as callgrind wrote them).
  std::map<std::string, double> per_element;
  if (!icount_file.empty()) {
    std::ifstream f(icount_file);
    std::string line;
    while (std::getline(f, line)) {
      const size_t sp = line.rfind(' ');
      if (sp == std::string::npos) continue;
      per_element[line.substr(0, sp)] = std::stod(line.substr(sp + 1)) / static_cast<double>(kSmall);
    }
  }

  // best[config][row][column]: the fastest of the repetitions, which run every
  // (row, peer, config) once each in a shuffled order.
  std::vector<std::vector<std::vector<double>>> best(3, std::vector<std::vector<double>>(rows.size(), std::vector<double>(kNColumns, 0)));
  struct Job {
    int c;
    size_t r;
    int p;
  };
  std::vector<Job> jobs;
  for (int c = 0; c < 3; ++c)
    for (size_t r = 0; r < rows.size(); ++r)
      for (int p = 0; p < kNColumns; ++p)
        if (rows[r].peers[p].run) jobs.push_back({c, r, p});
  std::mt19937_64 rng(42);
  for (int rep = 0; rep < reps; ++rep) {
    std::shuffle(jobs.begin(), jobs.end(), rng);
    for (const Job& j : jobs) {
      const double t = measure(rows[j.r], rows[j.r].peers[j.p], kConfigs[j.c], 0.01);
      double& b = best[j.c][j.r][j.p];
      if (b == 0 || t < b) b = t;
    }
    std::fprintf(stderr, "repetition %d of %d done\n", rep + 1, reps);
  }

  std::printf("vesk-array, ns per element (fastest of %d repetitions); ratios of times\n", reps);
  for (int c = 0; c < 3; ++c) {
    std::printf("\n%s\n\n| function | input |", kConfigs[c].name);
    for (const char* col : kColumns) std::printf(" %s |", col);
    std::printf(" export / avx2 | avx2 / SLEEF | avx2 / libmvec | avx2 / plain |");
    if (c == 0 && !per_element.empty()) std::printf(" instr/elt avx2 | sse2 | export |");
    std::printf("\n|---|---|");
    for (int i = 0; i < kNColumns + 4; ++i) std::printf("---|");
    if (c == 0 && !per_element.empty()) std::printf("---|---|---|");
    std::printf("\n");
    for (size_t r = 0; r < rows.size(); ++r) {
      const auto& b = best[c][r];
      std::printf("| %s | %s |", rows[r].name.c_str(), rows[r].range.c_str());
      for (int p = 0; p < kNColumns; ++p) std::printf(" %s |", fmt(b[p]).c_str());
      const auto ratio = [&](int a, int d) { return b[a] > 0 && b[d] > 0 ? fmt(b[a] / b[d]) : std::string("–"); };
      std::printf(" %s | %s | %s | %s |", ratio(3, 0).c_str(), ratio(0, 6).c_str(), ratio(0, 5).c_str(),
                  ratio(0, 7).c_str());
      if (c == 0 && !per_element.empty()) {
        for (int p : {0, 1, 3}) {
          const auto it = per_element.find(count_key(rows, r) + "|" + kColumns[p]);
          std::printf(" %s |", it == per_element.end() ? "–" : fmt(it->second, 1).c_str());
        }
      }
      std::printf("\n");
    }
  }
  print_environment_table(exp_row(rows), reps);
  return 0;
}
