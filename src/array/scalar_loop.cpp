// The scalar level: each element through the scalar function, in order, read
// and written by lanes::load and lanes::store (at any byte address).
#include "array/lanes/lane.h"
#include "array/levels.h"
#include "vesk.h"

namespace vesk::array {

namespace {

using lanes::load;
using lanes::store;

template <double (*F)(double)>
void each(const double* x, double* r, size_t n) {
  for (size_t i = 0; i < n; ++i) store<double>(r + i, F(load<double>(x + i)));
}

template <double (*F)(double, double)>
void each2(const double* x, const double* y, double* r, size_t n) {
  for (size_t i = 0; i < n; ++i) store<double>(r + i, F(load<double>(x + i), load<double>(y + i)));
}

// Through locals, so that s or c may be x itself (read before either store).
void each_sincos(const double* x, double* s, double* c, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    double si, ci;
    vesk_scalar_SinCos(load<double>(x + i), &si, &ci);
    store<double>(s + i, si);
    store<double>(c + i, ci);
  }
}

}  // namespace

const Level kScalarLoop = {
    "scalar",
    each<vesk_scalar_Exp>, each<vesk_scalar_Log>, each<vesk_scalar_Sqrt>, each<vesk_scalar_Sin>,
    each<vesk_scalar_Cos>, each<vesk_scalar_Atan>, each<vesk_scalar_Abs>, each<vesk_scalar_Floor>,
    each2<vesk_scalar_Power>, each2<vesk_scalar_Mod>, each_sincos,
};

}  // namespace vesk::array
