// NaN results are the library's, on every architecture: each row is a path on
// which the hardware itself would make or pick a NaN (an invalid operation:
// the square root of a negative number, inf - inf in a reduction, 0 / 0 and
// inf / inf as a quotient, a NaN met by a conversion to an integer, a NaN
// passed through arithmetic), and the row's bits are the ones the library
// documents.  x86-64 makes 0xFFF8000000000000 for an invalid operation and
// aarch64 0x7FF8000000000000, so a row that leaves the NaN to the hardware
// fails on one of them.
#include <cstdint>

#include "expect_bits.h"
#include "vesk.h"

using vesk_test::bits;
using vesk_test::val;

namespace {

constexpr uint64_t kDefaultNaN = 0xFFF8000000000000, kCosNaN = 0x7FF8000000000000;
constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000;
constexpr uint64_t kSNaN = 0x7FF0000000000001, kNegSNaN = 0xFFF0000000000001;  // signalling, payload 1
constexpr uint64_t kQNaN = 0x7FF8000000000123, kNegQNaN = 0xFFF8000000000123;  // quiet, payload 0x123

double sine(double x) {
  double s, c;
  vesk_scalar_SinCos(x, &s, &c);
  return s;
}
double cosine(double x) {
  double s, c;
  vesk_scalar_SinCos(x, &s, &c);
  return c;
}
double floor_of(double x, double) { return vesk_scalar_Floor(x); }

struct Row {
  const char* what;
  double (*f)(double, double);
  uint64_t x, y, expected;
};

#define UNARY(f) [](double x, double) { return f(x); }

TEST(NaNRules, TheLibrarysBitsNotTheHardwares) {
  const Row rows[] = {
      // the square root's invalid operation, and its NaN made quiet
      {"sqrt(-1)", UNARY(vesk_scalar_Sqrt), 0xBFF0000000000000, 0, kDefaultNaN},
      {"sqrt(-inf)", UNARY(vesk_scalar_Sqrt), kNegInf, 0, kDefaultNaN},
      {"sqrt(-smallest subnormal)", UNARY(vesk_scalar_Sqrt), 0x8000000000000001, 0, kDefaultNaN},
      {"sqrt(-signalling NaN): quiet, sign and payload kept", UNARY(vesk_scalar_Sqrt), kNegSNaN, 0,
       0xFFF8000000000001},
      {"sqrt(quiet NaN) unchanged", UNARY(vesk_scalar_Sqrt), kQNaN, 0, kQNaN},
      {"pow(+inf, 0.5): the square root path", vesk_scalar_Power, kInf, 0x3FE0000000000000, kInf},
      {"pow(-4, 0.5)", vesk_scalar_Power, 0xC010000000000000, 0x3FE0000000000000, kDefaultNaN},
      // a NaN base through the fast paths' arithmetic (x * x, 1 / x) and copy
      {"pow(-signalling NaN, 2) = x * x", vesk_scalar_Power, kNegSNaN, 0x4000000000000000, 0xFFF8000000000001},
      {"pow(signalling NaN, -1) = 1 / x", vesk_scalar_Power, kSNaN, 0xBFF0000000000000, 0x7FF8000000000001},
      {"pow(signalling NaN, 1) = x", vesk_scalar_Power, kSNaN, 0x3FF0000000000000, kSNaN},
      {"pow(quiet NaN, 0.5)", vesk_scalar_Power, kQNaN, 0x3FE0000000000000, kDefaultNaN},
      {"pow(-1, 0.5)", vesk_scalar_Power, 0xBFF0000000000000, 0x3FE0000000000000, kDefaultNaN},
      {"pow(0, NaN)", vesk_scalar_Power, 0, kQNaN, kDefaultNaN},
      // quotients 0 / 0 and inf / inf, and a NaN quotient met by the rounding
      {"mod(0, 0): 0 / 0, the dividend's zero rule", vesk_scalar_Mod, 0, 0, 0},
      {"mod(-0, -0)", vesk_scalar_Mod, 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
      {"mod(signalling NaN, 0): the dividend bit for bit", vesk_scalar_Mod, kSNaN, 0, kSNaN},
      {"mod(inf, inf): inf / inf", vesk_scalar_Mod, kInf, kInf, kDefaultNaN},
      {"mod(inf, 3)", vesk_scalar_Mod, kInf, 0x4008000000000000, kDefaultNaN},
      {"mod(3, quiet NaN)", vesk_scalar_Mod, 0x4008000000000000, kQNaN, kDefaultNaN},
      {"mod(-quiet NaN, 3)", vesk_scalar_Mod, kNegQNaN, 0x4008000000000000, kDefaultNaN},
      // reductions by pi/2 of an infinity (inf - n pi/2) and of NaNs
      {"sin(inf)", UNARY(vesk_scalar_Sin), kInf, 0, kDefaultNaN},
      {"cos(-inf)", UNARY(vesk_scalar_Cos), kNegInf, 0, kCosNaN},
      {"sin(signalling NaN)", UNARY(vesk_scalar_Sin), kSNaN, 0, kDefaultNaN},
      {"cos(-quiet NaN)", UNARY(vesk_scalar_Cos), kNegQNaN, 0, kCosNaN},
      {"sincos(inf): sine", UNARY(sine), kInf, 0, kDefaultNaN},
      {"sincos(inf): cosine", UNARY(cosine), kInf, 0, kCosNaN},
      {"atan(quiet NaN)", UNARY(vesk_scalar_Atan), kQNaN, 0, kDefaultNaN},
      {"atan(-signalling NaN)", UNARY(vesk_scalar_Atan), kNegSNaN, 0, kDefaultNaN},
      // conversions to an integer that a NaN must never reach (x86 gives
      // 0x80000000 for it, aarch64 0)
      {"exp(quiet NaN)", UNARY(vesk_scalar_Exp), kQNaN, 0, kDefaultNaN},
      {"exp(-signalling NaN)", UNARY(vesk_scalar_Exp), kNegSNaN, 0, kDefaultNaN},
      {"floor(signalling NaN) unchanged, still signalling", floor_of, kSNaN, 0, kSNaN},
      {"floor(-quiet NaN) unchanged", floor_of, kNegQNaN, 0, kNegQNaN},
      // the logarithm's invalid operations, and the NaNs it returns as they are
      {"log(-1)", UNARY(vesk_scalar_Log), 0xBFF0000000000000, 0, kDefaultNaN},
      {"log(-inf)", UNARY(vesk_scalar_Log), kNegInf, 0, kDefaultNaN},
      {"log(signalling NaN) unchanged", UNARY(vesk_scalar_Log), kSNaN, 0, kSNaN},
      {"log(-quiet NaN)", UNARY(vesk_scalar_Log), kNegQNaN, 0, kDefaultNaN},
      // bit operations
      {"abs(-signalling NaN)", UNARY(vesk_scalar_Abs), kNegSNaN, 0, kSNaN},
  };
  for (const auto& r : rows) EXPECT_BITS(r.expected, r.f(val(r.x), val(r.y))) << r.what;
}

}  // namespace
