// The function table of the vesk tool.  Adding a function is one row.
#include "functions.h"

#include <math.h>

#include "host.h"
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

// The C library has no pi function: acos(-1) is its correctly rounded pi.
double libm_pi() { return acos(-1.0); }

void libm_sincos(double x, double* s, double* c) { sincos(x, s, c); }

// The floored modulus from fmod: fmod's remainder takes the dividend's sign,
// vesk's takes the divisor's, so a remainder of the other sign moves by y.
// vesk also snaps quotients that lie within 2^-52 of an integer to a zero
// remainder, which fmod does not.
double libm_mod(double x, double y) {
  const double r = fmod(x, y);
  if (r == 0.0) return copysign(0.0, y);
  if (signbit(r) != signbit(y)) return r + y;
  return r;
}

constexpr Function kFunctions[] = {
    {"pi", "vesk_scalar_getPi", Shape::kNone, 1, nullary<vesk_scalar_getPi>, nullary<libm_pi>, "acos(-1)",
     "pi, the binary64 nearest to it"},
    {"exp", "vesk_scalar_Exp", Shape::kX, 1, unary<vesk_scalar_Exp>, unary<exp>, "exp", "e^x"},
    {"log", "vesk_scalar_Log", Shape::kX, 1, unary<vesk_scalar_Log>, unary<log>, "log", "natural logarithm of x"},
    {"pow", "vesk_scalar_Power", Shape::kXY, 1, binary<vesk_scalar_Power>, binary<pow>, "pow", "x to the power y"},
    {"sqrt", "vesk_scalar_Sqrt", Shape::kX, 1, unary<vesk_scalar_Sqrt>, unary<sqrt>, "sqrt", "square root of x"},
    {"sin", "vesk_scalar_Sin", Shape::kX, 1, unary<vesk_scalar_Sin>, unary<sin>, "sin", "sine of x (radians)"},
    {"cos", "vesk_scalar_Cos", Shape::kX, 1, unary<vesk_scalar_Cos>, unary<cos>, "cos", "cosine of x (radians)"},
    {"sincos", "vesk_scalar_SinCos", Shape::kX, 2, pair<vesk_scalar_SinCos>, pair<libm_sincos>, "sincos",
     "sine and cosine of x from one reduction, sine first"},
    {"atan", "vesk_scalar_Atan", Shape::kX, 1, unary<vesk_scalar_Atan>, unary<atan>, "atan", "arctangent of x"},
    {"abs", "vesk_scalar_Abs", Shape::kX, 1, unary<vesk_scalar_Abs>, unary<fabs>, "fabs", "x with its sign bit cleared"},
    {"floor", "vesk_scalar_Floor", Shape::kX, 1, unary<vesk_scalar_Floor>, unary<floor>, "floor",
     "the largest integer not above x"},
    {"mod", "vesk_scalar_Mod", Shape::kXY, 1, binary<vesk_scalar_Mod>, binary<libm_mod>, "fmod, to y's sign",
     "modulus of x by y with the sign of y"},
    {"diag", "vokTalvoErrMsg", Shape::kMessage, 0, run_bridge, nullptr, nullptr,
     "host diagnostic (kind 0 error, 1 warning) through the stand-in host"},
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

}  // namespace vesk_tool
