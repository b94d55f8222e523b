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
void each_Unary(const double* x, double* r, size_t n) {
  for (size_t i = 0; i < n; ++i) store<double>(r + i, F(load<double>(x + i)));
}

template <double (*F)(double, double)>
void each_Binary(const double* x, const double* y, double* r, size_t n) {
  for (size_t i = 0; i < n; ++i) store<double>(r + i, F(load<double>(x + i), load<double>(y + i)));
}

// Through locals, so that s or c may be x itself (read before either store).
template <void (*F)(double, double*, double*)>
void each_Pair(const double* x, double* s, double* c, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    double si, ci;
    F(load<double>(x + i), &si, &ci);
    store<double>(s + i, si);
    store<double>(c + i, ci);
  }
}

}  // namespace

#define VESK_ARRAY_ENTRY(A, Name, member, Form) .member = each_##Form<vesk_scalar_##Name>,
const Level kScalarLoop = {.name = "scalar", VESK_ARRAY_FUNCTIONS(VESK_ARRAY_ENTRY, )};
#undef VESK_ARRAY_ENTRY

}  // namespace vesk::array
