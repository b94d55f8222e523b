// The function table of the vesk tool.  Adding a function is one row.
#include "functions.h"

#include <math.h>

#include "host.h"
#include "number.h"
#include "vesk.h"

namespace vesk_tool {
namespace {

template <double (*F)()>
void nullary(const Args&, Results& r) {
  r.value[0] = F();
}

template <double (*F)(double)>
void unary(const Args& a, Results& r) {
  r.value[0] = F(a.x[0]);
}

template <double (*F)(double, double)>
void binary(const Args& a, Results& r) {
  r.value[0] = F(a.x[0], a.x[1]);
}

template <void (*F)(double, double*, double*)>
void pair(const Args& a, Results& r) {
  F(a.x[0], &r.value[0], &r.value[1]);
}

// The C library's functions are called through volatile pointers: the
// compiler cannot expand them in place (floor, sqrt and fabs would otherwise
// become its own instructions) or fold them, so the results are the library's.
double (*volatile c_exp)(double) = exp;
double (*volatile c_log)(double) = log;
double (*volatile c_pow)(double, double) = pow;
double (*volatile c_sqrt)(double) = sqrt;
double (*volatile c_sin)(double) = sin;
double (*volatile c_cos)(double) = cos;
void (*volatile c_sincos)(double, double*, double*) = sincos;
double (*volatile c_atan)(double) = atan;
double (*volatile c_fabs)(double) = fabs;
double (*volatile c_floor)(double) = floor;
double (*volatile c_fmod)(double, double) = fmod;
double (*volatile c_acos)(double) = acos;

template <double (*volatile* F)(double)>
void c_unary(const Args& a, Results& r) {
  r.value[0] = (*F)(a.x[0]);
}

template <double (*volatile* F)(double, double)>
void c_binary(const Args& a, Results& r) {
  r.value[0] = (*F)(a.x[0], a.x[1]);
}

// The C library has no pi function: acos(-1) is its correctly rounded pi.
void libm_pi(const Args&, Results& r) { r.value[0] = c_acos(-1.0); }

void libm_sincos(const Args& a, Results& r) { c_sincos(a.x[0], &r.value[0], &r.value[1]); }

// The floored modulus from fmod: fmod's remainder takes the dividend's sign,
// vesk's takes the divisor's, so a remainder of the other sign moves by y.
double libm_mod_value(double x, double y) {
  const double r = c_fmod(x, y);
  if (r == 0.0) return copysign(0.0, y);
  if (signbit(r) != signbit(y)) return r + y;
  return r;
}
void libm_mod(const Args& a, Results& r) { r.value[0] = libm_mod_value(a.x[0], a.x[1]); }

// Where vesk's modulus follows rules that fmod has not, a distance would
// measure the rule, not an error.
const char* mod_note(const Args& a, double vesk, double libm) {
  if (a.x[1] == 0.0 && !isnan(a.x[0])) return "a zero divisor: vesk returns x (y when x is a zero), fmod a NaN";
  if (vesk == 0.0 && libm != 0.0 && !isnan(libm))
    return "snapped: x/y lies within a relative 2^-52 of an integer, so vesk gives a zero";
  return nullptr;
}

constexpr Function kFunctions[] = {
    {"pi", "vesk_scalar_getPi", Shape::kNone, 1, nullary<vesk_scalar_getPi>, libm_pi, "acos(-1)",
     "pi, the binary64 nearest to it", nullptr, nullptr},
    {"exp", "vesk_scalar_Exp", Shape::kX, 1, unary<vesk_scalar_Exp>, c_unary<&c_exp>, "exp", "e^x", nullptr, nullptr},
    {"log", "vesk_scalar_Log", Shape::kX, 1, unary<vesk_scalar_Log>, c_unary<&c_log>, "log", "natural logarithm of x",
     nullptr, nullptr},
    {"pow", "vesk_scalar_Power", Shape::kXY, 1, binary<vesk_scalar_Power>, c_binary<&c_pow>, "pow", "x to the power y",
     nullptr, nullptr},
    {"sqrt", "vesk_scalar_Sqrt", Shape::kX, 1, unary<vesk_scalar_Sqrt>, c_unary<&c_sqrt>, "sqrt", "square root of x",
     nullptr, nullptr},
    {"sin", "vesk_scalar_Sin", Shape::kX, 1, unary<vesk_scalar_Sin>, c_unary<&c_sin>, "sin", "sine of x (radians)",
     nullptr, nullptr},
    {"cos", "vesk_scalar_Cos", Shape::kX, 1, unary<vesk_scalar_Cos>, c_unary<&c_cos>, "cos", "cosine of x (radians)",
     nullptr, nullptr},
    {"sincos", "vesk_scalar_SinCos", Shape::kX, 2, pair<vesk_scalar_SinCos>, libm_sincos, "sincos",
     "sine and cosine of x from one reduction, sine first", nullptr, nullptr},
    {"atan", "vesk_scalar_Atan", Shape::kX, 1, unary<vesk_scalar_Atan>, c_unary<&c_atan>, "atan", "arctangent of x",
     nullptr, nullptr},
    {"abs", "vesk_scalar_Abs", Shape::kX, 1, unary<vesk_scalar_Abs>, c_unary<&c_fabs>, "fabs",
     "x with its sign bit cleared", nullptr, nullptr},
    {"floor", "vesk_scalar_Floor", Shape::kX, 1, unary<vesk_scalar_Floor>, c_unary<&c_floor>, "floor",
     "the largest integer not above x", nullptr, nullptr},
    {"mod", "vesk_scalar_Mod", Shape::kXY, 1, binary<vesk_scalar_Mod>, libm_mod, "fmod, to y's sign",
     "modulus of x by y with the sign of y", mod_note, nullptr},
    {"diag", "vokTalvoErrMsg", Shape::kMessage, 0, run_bridge, nullptr, nullptr,
     "host diagnostic (kind 0 error, 1 warning) through the stand-in host", nullptr,
     "the host bridge has no C library counterpart"},
};

}  // namespace

const Function* functions_begin() { return kFunctions; }
const Function* functions_end() { return kFunctions + sizeof kFunctions / sizeof kFunctions[0]; }

const Function* find_function(std::string_view name) {
  for (const Function* f = functions_begin(); f != functions_end(); ++f)
    if (name == f->name || name == f->export_name) return f;
  return nullptr;
}

int arity(Shape shape) {
  switch (shape) {
    case Shape::kNone: return 0;
    case Shape::kX: return 1;
    case Shape::kXY: return 2;
    case Shape::kMessage: return 2;
  }
  return 0;
}

Comparison compare_results(const Function& f, const Args& a, double vesk, double libm) {
  if (f.compare_note != nullptr) {
    if (const char* why = f.compare_note(a, vesk, libm)) return {false, 0, why};
  }
  const Ulps d = ulp_distance(vesk, libm);
  if (d.defined) return {true, d.count, nullptr};
  return {false, 0, isnan(vesk) ? "vesk gives a NaN, the C library a number" : "the C library gives a NaN, vesk a number"};
}

}  // namespace vesk_tool
