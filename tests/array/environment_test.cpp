// The shared library libvesk-array.so called from a caller whose
// floating-point control state is not the default one (flush-to-zero,
// denormals-are-zero, each directed rounding, ...), under the level that
// VESK_ARRAY_LEVEL forces (ctest runs this once per level).  Every element
// must be the scalar export's bits computed in the default environment; after
// the call the caller's control bits must be back bit for bit, and its status
// flags must be the ones it had plus exactly those the same call raises from
// the default environment.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "vesk.h"
#include "vesk_array.h"

namespace {

using vesk_test::bits;
using vesk_test::show;
using vesk_test::val;

// The control bits and the status flags of the floating-point unit.
struct State {
  uint64_t control, flags;
};

#if defined(__x86_64__)
// MXCSR.
constexpr uint64_t kFlagBits = 0x3F;  // IE DE ZE OE UE PE
constexpr uint64_t kDefaultControl = 0x1F80;
State read_state() {
  const uint64_t m = __builtin_ia32_stmxcsr();
  return {m & ~kFlagBits, m & kFlagBits};
}
void write_state(State s) { __builtin_ia32_ldmxcsr(static_cast<unsigned>(s.control | s.flags)); }
struct Caller {
  const char* name;
  uint64_t control;
};
const Caller kCallers[] = {
    {"flush-to-zero", 0x9F80},
    {"denormals-are-zero", 0x1FC0},
    {"flush-to-zero and denormals-are-zero", 0x9FC0},
    {"upward", 0x5F80},
    {"downward", 0x3F80},
    {"toward zero", 0x7F80},
    {"toward zero, flush-to-zero and denormals-are-zero", 0xFFC0},
};
const Caller kTrappingCallers[] = {{"invalid, division by zero and overflow unmasked", 0x1F80 & ~0x0680u}};
#elif defined(__aarch64__)
// FPCR, and the cumulative flags of FPSR.
constexpr uint64_t kFlagBits = 0x9F;  // IDC IXC UFC OFC DZC IOC
constexpr uint64_t kDefaultControl = 0;
State read_state() {
  uint64_t c, s;
  __asm__ volatile("mrs %0, fpcr" : "=r"(c));
  __asm__ volatile("mrs %0, fpsr" : "=r"(s));
  return {c, s & kFlagBits};
}
void write_state(State s) {
  __asm__ volatile("msr fpcr, %0" : : "r"(s.control) : "memory");
  __asm__ volatile("msr fpsr, %0" : : "r"(s.flags) : "memory");
}
struct Caller {
  const char* name;
  uint64_t control;
};
const Caller kCallers[] = {
    {"flush-to-zero", 1u << 24},
    {"upward", 1u << 22},
    {"downward", 2u << 22},
    {"toward zero", 3u << 22},
    {"default NaN", 1u << 25},
    {"toward zero, flush-to-zero and default NaN", (3u << 22) | (3u << 24)},
    {"alternate handling, flush inputs to zero (FEAT_AFP)", 3u},  // skipped where FPCR keeps them clear
};
// Skipped where the trap enables read as zero (most processors, qemu).
const Caller kTrappingCallers[] = {{"invalid, division by zero and overflow trapping", 7u << 8}};
#else
#error "the floating-point control state of this architecture is not known here"
#endif
constexpr State kDefault = {kDefaultControl, 0};

using Unary = void (*)(const double*, double*, size_t);
using Binary = void (*)(const double*, const double*, double*, size_t);
using Pair = void (*)(const double*, double*, double*, size_t);

struct Export {
  const char* name;
  Unary unary;
  Binary binary;
  Pair pair;
  double (*scalar1)(double);
  double (*scalar2)(double, double);
};

const Export kExports[] = {
    {"vesk_array_Exp", vesk_array_Exp, nullptr, nullptr, vesk_scalar_Exp, nullptr},
    {"vesk_array_Log", vesk_array_Log, nullptr, nullptr, vesk_scalar_Log, nullptr},
    {"vesk_array_Sqrt", vesk_array_Sqrt, nullptr, nullptr, vesk_scalar_Sqrt, nullptr},
    {"vesk_array_Sin", vesk_array_Sin, nullptr, nullptr, vesk_scalar_Sin, nullptr},
    {"vesk_array_Cos", vesk_array_Cos, nullptr, nullptr, vesk_scalar_Cos, nullptr},
    {"vesk_array_Atan", vesk_array_Atan, nullptr, nullptr, vesk_scalar_Atan, nullptr},
    {"vesk_array_Abs", vesk_array_Abs, nullptr, nullptr, vesk_scalar_Abs, nullptr},
    {"vesk_array_Floor", vesk_array_Floor, nullptr, nullptr, vesk_scalar_Floor, nullptr},
    {"vesk_array_Power", nullptr, vesk_array_Power, nullptr, nullptr, vesk_scalar_Power},
    {"vesk_array_Mod", nullptr, vesk_array_Mod, nullptr, nullptr, vesk_scalar_Mod},
    {"vesk_array_SinCos", nullptr, nullptr, vesk_array_SinCos, nullptr, nullptr},
};

// The scalar export's results for e on x (and y), in this (default)
// environment: one array, for sincos the sines then the cosines.
std::vector<uint64_t> scalar_results(const Export& e, const std::vector<double>& x, const std::vector<double>& y) {
  const size_t n = x.size();
  std::vector<uint64_t> out(e.pair ? 2 * n : n);
  for (size_t i = 0; i < n; ++i) {
    if (e.scalar1) {
      out[i] = bits(e.scalar1(x[i]));
    } else if (e.scalar2) {
      out[i] = bits(e.scalar2(x[i], y[i]));
    } else {
      double s, c;
      vesk_scalar_SinCos(x[i], &s, &c);
      out[i] = bits(s);
      out[n + i] = bits(c);
    }
  }
  return out;
}

struct Outcome {
  State before, after;
  std::vector<uint64_t> results;
};

// One call of e from a caller in state `caller`: the state as the caller had
// it just before the call and just after, and the results.  The default state
// is back when this returns.
[[gnu::noinline]] Outcome call_from(State caller, const Export& e, const std::vector<double>& x,
                                    const std::vector<double>& y) {
  const size_t n = x.size();
  std::vector<double> r(n, val(0x7FF4DEADDEADDEAD)), c(n, val(0x7FF4DEADDEADDEAD));
  Outcome o;
  write_state(caller);
  o.before = read_state();
  if (e.unary) e.unary(x.data(), r.data(), n);
  else if (e.binary) e.binary(x.data(), y.data(), r.data(), n);
  else e.pair(x.data(), r.data(), c.data(), n);
  o.after = read_state();
  write_state(kDefault);
  for (double v : r) o.results.push_back(bits(v));
  if (e.pair)
    for (double v : c) o.results.push_back(bits(v));
  return o;
}

// Inputs of one argument on which the environment shows: subnormal inputs
// and results, the underflow band of exp, values floor and the rounding
// steps decide, special values, then random patterns.
std::vector<double> one_argument_inputs(std::mt19937_64& rng) {
  std::vector<double> v = {
      -740.0, -745.0, -744.5, -709.5, -708.4, 709.7, 1.0, -1.0, 0.5, -0.5, 2.5, -2.5, 0.1, 3.0, 1e22, 1e300,
      4503599627370495.5, -4503599627370495.5, 0x1.fffffffffffffp-1, 0x1.0000000000001p+0, 0x1p-27, 0x1p-1022,
      3.141592653589793, 1647100.5, 0x1.5dc5163af74d4p+20, 0.0, -0.0, HUGE_VAL, -HUGE_VAL};
  for (uint64_t b : {0x0000000000000001ull, 0x8000000000000001ull, 0x000FFFFFFFFFFFFFull, 0x0008000000000000ull,
                     0x800ABCDEF0123456ull, 0x0000000000001234ull, 0x000012688B70E62Bull, 0x0010000000000001ull,
                     0x7FF8000000000000ull, 0x7FF0000000000001ull, 0xFFF8000000000123ull, 0x7FF4000000000ABCull})
    v.push_back(val(b));
  std::uniform_real_distribution<double> band(-745.2, -700.0), wide(-50.0, 50.0);
  for (int i = 0; i < 4096; ++i) {
    const uint64_t r = rng();
    switch (i % 4) {
      case 0: v.push_back(val(r)); break;                                         // any pattern
      case 1: v.push_back(val((r & 0x800FFFFFFFFFFFFF) | ((0x3F0 + (r >> 56) % 0x20) << 52))); break;
      case 2: v.push_back(val(r & 0x800FFFFFFFFFFFFF)); break;                    // subnormal
      default: v.push_back(i % 8 == 3 ? band(rng) : wide(rng)); break;            // exp's subnormal results
    }
  }
  return v;
}

// Pairs for pow and mod: subnormal results and operands, then random pairs,
// some with results in the subnormal range.
void two_argument_inputs(bool pow, std::mt19937_64& rng, std::vector<double>* x, std::vector<double>* y) {
  const double sub = val(0x000012688B70E62B), tiny = val(0x0000000000000003);
  const double fixed[][2] = {
      {2.0, -1070.0}, {2.0, -1074.0}, {2.0, -1075.0}, {-2.0, -1071.0}, {10.0, -320.0}, {0.9, 6900.0},
      {2.718281828459045, -740.0}, {1e-160, 2.0}, {1e-200, 1.5}, {sub, 0.5}, {sub, 1.0}, {sub, 2.0}, {sub, -1.0},
      {3.0, 0.5}, {1e-310, 3e-310}, {-1e-310, 3e-310}, {val(0x0010000000000001), 0x1p-1022}, {tiny, 0x1p-1073},
      {val(0x0020000000000001), 0x1p-1022}, {-0.3, 1.0}, {0.3, 0.1}, {1.0, 0.1}, {5.5, 1e-310}, {-tiny, 0x1p-1022},
      {0.0, -0.0}, {HUGE_VAL, 2.0}, {val(0x7FF0000000000001), 1.0}, {1.5, HUGE_VAL}};
  for (const auto& p : fixed) {
    x->push_back(p[0]);
    y->push_back(p[1]);
  }
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 4096; ++i) {
    const uint64_t a = rng(), b = rng();
    double xi, yi;
    switch (i % 3) {
      case 0:  // any patterns
        xi = val(a);
        yi = val(b);
        break;
      case 1:  // near 1 in value
        xi = val((a & 0x800FFFFFFFFFFFFF) | ((0x3F0 + (a >> 56) % 0x20) << 52));
        yi = val((b & 0x800FFFFFFFFFFFFF) | ((0x3F0 + (b >> 56) % 0x20) << 52));
        break;
      default:
        if (pow) {  // x^y in [e^-745, e^-700]: subnormal results and the smallest normals
          xi = 1.5 + 2.5 * unit(rng);
          yi = (-745.0 + 45.0 * unit(rng)) / std::log(xi);
        } else {  // divisors near the smallest normal: subnormal remainders
          yi = val(((0x001 + (b >> 60) % 4) << 52) | (b & 0x000FFFFFFFFFFFFF));
          xi = yi * (1.0 + 63.0 * unit(rng));
          if (a & 1) xi = -xi;
        }
    }
    x->push_back(xi);
    y->push_back(yi);
  }
}

std::string hex_state(State s) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "control 0x%" PRIX64 ", flags 0x%02" PRIX64, s.control, s.flags);
  return buf;
}

// Every export, on its inputs, from each of the callers: the scalar bits, the
// caller's control bits back, its flags kept and the call's added.
template <size_t N>
void check_every_export(const Caller (&callers)[N]) {
  ASSERT_EQ(kDefaultControl, read_state().control) << "the test process starts in the default environment";
  unsigned skipped = 0;
  for (const Export& e : kExports) {
    std::mt19937_64 rng(20270102);
    std::vector<double> x, y;
    if (e.binary) two_argument_inputs(e.binary == vesk_array_Power, rng, &x, &y);
    else x = one_argument_inputs(rng);
    const std::vector<uint64_t> expected = scalar_results(e, x, y);

    // From the default environment: the scalar bits, and the flags the call
    // raises there.
    const Outcome plain = call_from(kDefault, e, x, y);
    ASSERT_EQ(expected, plain.results) << e.name << " from the default environment";
    ASSERT_EQ(kDefaultControl, plain.after.control) << e.name;
    const uint64_t raised = plain.after.flags;

    for (const Caller& caller : callers) {
      for (uint64_t flags : {uint64_t{0}, kFlagBits}) {
        const Outcome o = call_from({caller.control, flags}, e, x, y);
        if (o.before.control != caller.control) {  // a control bit this processor does not have
          ++skipped;
          continue;
        }
        const std::string where = std::string(e.name) + " from a caller with " + caller.name + " (" +
                                  hex_state(o.before) + ")";
        EXPECT_EQ(o.before.control, o.after.control)
            << where << ": the caller's control bits, after: " << hex_state(o.after);
        EXPECT_EQ(o.before.flags | raised, o.after.flags)
            << where << ": the caller's flags and those the call raises from the default environment (0x" << std::hex
            << raised << "), after: " << hex_state(o.after);
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < expected.size(); ++i)
          if (o.results[i] != expected[i] && wrong++ == 0) first = i;
        if (wrong != 0) {
          const size_t at = first % x.size();
          ADD_FAILURE() << where << ": " << wrong << " of " << expected.size() << " results differ; the first: "
                        << (e.pair && first >= x.size() ? "cosine " : "") << "x " << show(bits(x[at]))
                        << (e.binary ? ", y " + show(bits(y[at])) : std::string()) << ": expected "
                        << show(expected[first]) << ", got " << show(o.results[first]);
        }
      }
    }
  }
  if (skipped != 0)
    std::printf("note: %u calls skipped for control bits this processor keeps clear\n", skipped);
}

TEST(ArrayEnvironment, FlushingAndDirectedRoundingCallersGetTheScalarBitsAndTheirStateBack) {
  check_every_export(kCallers);
}

// The lanes' arithmetic on elements that the scalar code finishes must not
// trap in a caller that unmasks exceptions.  (A fault here is a SIGFPE that
// ends the process: this runs after the test above.)
TEST(ArrayEnvironment, TrappingCallersAreNotInterrupted) { check_every_export(kTrappingCallers); }

}  // namespace
