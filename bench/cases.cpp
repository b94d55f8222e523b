// The benchmark's rows: domains, seeded inputs, peers and targets.
#include "cases.h"

#include <sleef.h>

#include <cmath>
#include <random>

#include "vesk_exports.h"

namespace bench {

namespace {

// Inputs are a pure function of this seed and the domain's number.
constexpr unsigned long long kSeed = 20261222;

// Each domain has its own generator, so adding or reordering domains leaves the inputs of the
// others unchanged.
std::mt19937_64 generator(int domain) { return std::mt19937_64(kSeed + static_cast<unsigned>(domain)); }

std::vector<double> uniform(int domain, double lo, double hi) {
  auto g = generator(domain);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(kInputs);
  for (double& x : v) x = d(g);
  return v;
}

// |x| = 10^u with u uniform on [lo10, hi10]; negative too when `signed_values`.
std::vector<double> log_uniform(int domain, double lo10, double hi10, bool signed_values) {
  auto g = generator(domain);
  std::uniform_real_distribution<double> d(lo10, hi10);
  std::bernoulli_distribution negative(0.5);
  std::vector<double> v(kInputs);
  for (double& x : v) {
    // A draw of -2 gives 0.01.
    x = std::pow(10.0, d(g));
    // The sign comes from the same generator, and only when signed values are wanted, so changing
    // the flag also changes the magnitudes that follow.
    if (signed_values && negative(g)) x = -x;
  }
  return v;
}

std::vector<double> constant(double c) { return std::vector<double>(kInputs, c); }

// SLEEF's sincos returns a structure of two doubles, which travels in xmm0 and
// xmm1 exactly as Pair does.
static_assert(sizeof(Sleef_double2) == sizeof(Pair));

// Any function pointer, SLEEF's const-qualified results included; the casts
// at the call sites pick the binary64 overload where <cmath> declares several.
template <typename R, typename... A>
void* as_ptr(R (*fn)(A...)) {
  // The signature is lost here; the Shape stored beside the pointer must tell the caller which
  // type to cast back to.
  return reinterpret_cast<void*>(fn);
}

}  // namespace

// The position of a row is part of its benchmark name and of its instruction count label, so a
// count file only fits the row list it was made with. Inserting or moving a row calls for new
// counts.
std::vector<Case> make_cases(const char* vesk_library) {
  const vesk_verify::Exports e = vesk_verify::load_or_exit(vesk_library);
  auto peer = [](Shape shape, void* fn) { return Peer{shape, fn}; };
  // The null function makes bench.cpp skip this peer and print "-" in its place.
  const Peer none{};

  const double pi = 3.141592653589793;
  // Within this bound sine and cosine need no argument reduction, which is why the quarter range
  // gets a row of its own.
  const double tau4 = pi / 4;

  // The domains, numbered for their seeds.
  const auto exp_wide = uniform(1, -700.0, 700.0);
  const auto exp_unit = uniform(2, -1.0, 1.0);
  const auto log_wide = log_uniform(3, -300.0, 300.0, false);
  const auto log_near = uniform(4, 0.5, 2.0);
  const auto pow_x = uniform(5, 0.1, 10.0);
  const auto pow_y = uniform(6, -50.0, 50.0);
  const auto trig_quarter = uniform(7, -tau4, tau4);
  const auto trig_pi = uniform(8, -pi, pi);
  const auto trig_medium = uniform(9, -1e6, 1e6);
  const auto trig_huge = log_uniform(10, 10.0, 300.0, true);
  const auto atan_x = uniform(11, -10.0, 10.0);
  const auto floor_x = uniform(12, -1e6, 1e6);
  const auto sqrt_x = uniform(13, 0.0, 1e6);
  const auto mod_x = uniform(14, 1.0, 1e10);
  const auto mod_y = uniform(15, 0.1, 10.0);
  const auto gap_x = uniform(16, 1e300, 2e300);   // 2^997 .. 2^998
  const auto gap_y = uniform(17, 1e-10, 2e-10);   // 2^-34 .. 2^-32: gaps of 1030 bits and more
  // The lower bound is log10(2e6).
  const auto trig_mid_huge = log_uniform(18, 6.301029995663981, 8.0, true);  // |x| in [2e6, 1e8]
  const auto small_gap_x = uniform(19, 1.0, 8.0);  // with y below: exponent gaps 0 to 3
  const auto small_gap_y = uniform(20, 1.0, 8.0);
  const auto wide_x = uniform(21, 1e308, 1.7e308);      // 2^1023 .. 2^1024
  // Between about 2024 and 8096 times the smallest double, so y has only 11 to 13 significant
  // bits.
  const auto subnormal_y = uniform(22, 1e-320, 4e-320);  // subnormal: gaps of 2085 to 2087 bits

  const Shape U = Shape::unary, B = Shape::binary;
  std::vector<Case> cases;
  // The peers go in as vesk, glibc, SLEEF, the order in which print_table reads them. target is
  // the highest accepted ratio of vesk to glibc on the distinct inputs: with 0.75, 3 ns against 4
  // ns just meets it. 0.0 means no target.
  auto add = [&](const char* function, const char* domain, Peer v, Peer g, Peer s,
                 std::vector<double> x, std::vector<double> y, double target) {
    cases.push_back(Case{function, domain, {v, g, s}, std::move(x), std::move(y), target});
  };

  const Peer vexp = peer(U, as_ptr(e.Exp)), gexp = peer(U, as_ptr(static_cast<Unary>(&::exp))),
             sexp = peer(U, as_ptr(&Sleef_exp_u10));
  add("exp", "[-700, 700]", vexp, gexp, sexp, exp_wide, {}, 0.75);
  add("exp", "[-1, 1]", vexp, gexp, sexp, exp_unit, {}, 1.15);

  const Peer vlog = peer(U, as_ptr(e.Log)), glog = peer(U, as_ptr(static_cast<Unary>(&::log))),
             slog = peer(U, as_ptr(&Sleef_log_u10));
  add("log", "log-uniform [1e-300, 1e300]", vlog, glog, slog, log_wide, {}, 1.35);
  add("log", "[0.5, 2]", vlog, glog, slog, log_near, {}, 1.35);

  const Peer vpow = peer(B, as_ptr(e.Power)), gpow = peer(B, as_ptr(static_cast<Binary>(&::pow))),
             spow = peer(B, as_ptr(&Sleef_pow_u10));
  add("pow", "x [0.1, 10], y [-50, 50]", vpow, gpow, spow, pow_x, pow_y, 2.9);
  // Uses the same x as the row before, so a difference between the two rows comes from y alone.
  add("pow", "x [0.1, 10], y = 2.5", vpow, gpow, spow, pow_x, constant(2.5), 2.9);

  struct Trig {
    const char* name;
    Peer v, g, s;
    // One target for each add call in the loop below, in the same order.
    std::array<double, 5> targets;
  };
  // For sincos the shapes differ: vesk and glibc write through two pointers, while SLEEF returns
  // both values as a pair. A wrong shape would still compile, as the pointers are untyped. Its
  // first target is 0.0, so the quarter range is not judged.
  const Trig trigs[] = {
      {"sin", peer(U, as_ptr(e.Sin)), peer(U, as_ptr(static_cast<Unary>(&::sin))), peer(U, as_ptr(&Sleef_sin_u10)),
       {0.45, 0.7, 0.7, 3.0, 1.1}},
      {"cos", peer(U, as_ptr(e.Cos)), peer(U, as_ptr(static_cast<Unary>(&::cos))), peer(U, as_ptr(&Sleef_cos_u10)),
       {0.45, 0.7, 0.7, 3.0, 1.1}},
      {"sincos", peer(Shape::sincos_ptr, as_ptr(e.SinCos)), peer(Shape::sincos_ptr, as_ptr(&::sincos)),
       peer(Shape::sincos_pair, as_ptr(&Sleef_sincos_u10)), {0.0, 0.7, 0.8, 3.0, 1.1}},
  };
  // All three functions run on the same five input sets, so their rows can be compared with each
  // other.
  for (const Trig& t : trigs) {
    add(t.name, "[-pi/4, pi/4]", t.v, t.g, t.s, trig_quarter, {}, t.targets[0]);
    add(t.name, "[-pi, pi]", t.v, t.g, t.s, trig_pi, {}, t.targets[1]);
    add(t.name, "[-1e6, 1e6]", t.v, t.g, t.s, trig_medium, {}, t.targets[2]);
    add(t.name, "|x| log-uniform [2e6, 1e8]", t.v, t.g, t.s, trig_mid_huge, {}, t.targets[3]);
    add(t.name, "huge: |x| log-uniform [1e10, 1e300]", t.v, t.g, t.s, trig_huge, {}, t.targets[4]);
  }

  add("atan", "[-10, 10]", peer(U, as_ptr(e.Atan)), peer(U, as_ptr(static_cast<Unary>(&::atan))),
      peer(U, as_ptr(&Sleef_atan_u10)), atan_x, {}, 0.8);
  add("floor", "[-1e6, 1e6]", peer(U, as_ptr(e.Floor)), peer(U, as_ptr(static_cast<Unary>(&::floor))),
      peer(U, as_ptr(&Sleef_floor)), floor_x, {}, 1.2);
  add("sqrt", "[0, 1e6]", peer(U, as_ptr(e.Sqrt)), peer(U, as_ptr(static_cast<Unary>(&::sqrt))),
      peer(U, as_ptr(&Sleef_sqrt_u05)), sqrt_x, {}, 1.02);

  const Peer vmod = peer(B, as_ptr(e.Mod)), gmod = peer(B, as_ptr(static_cast<Binary>(&::fmod))),
             smod = peer(B, as_ptr(&Sleef_fmod));
  add("mod", "x [1, 1e10], y [0.1, 10]", vmod, gmod, smod, mod_x, mod_y, 0.1);
  // The target of 0.005 asks for at most one two-hundredth of glibc's time.
  add("mod", "gap > 1000 bits: x ~1e300, y ~1e-10", vmod, gmod, smod, gap_x, gap_y, 0.005);
  add("mod", "gaps 0 to 3: x, y [1, 8]", vmod, gmod, smod, small_gap_x, small_gap_y, 1.0);
  add("mod", "y subnormal: x ~1e308, y ~1e-320", vmod, gmod, smod, wide_x, subnormal_y, 0.0);

  // Shares its inputs with floor.
  add("abs", "[-1e6, 1e6]", peer(U, as_ptr(e.Abs)), peer(U, as_ptr(static_cast<Unary>(&::fabs))), none, floor_x, {}, 0.0);
  // With no peers there is no ratio, so only vesk's own figures appear in this row.
  add("getPi", "-", peer(Shape::nullary, as_ptr(e.getPi)), none, none, constant(0.0), {}, 0.0);
  return cases;
}

}  // namespace bench
