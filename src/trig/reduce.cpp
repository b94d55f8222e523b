// Reduction by pi/2, the rare ranges: huge finite arguments (reduce_large.cpp)
// and infinities and NaNs, which are not reduced.
#include "common/words.h"
#include "trig/trig.h"

namespace vesk {

int32_t scalar_ReduceHalfPiRare(double x, double* y) {
  const int32_t ix = high_word(x) & 0x7FFFFFFF;
  if (ix > 0x7FEFFFFF) {  // infinity or NaN: no reduction
    y[0] = kDefaultNaN;
    y[1] = kDefaultNaN;
    return 0;
  }
  int32_t n;
  const Remainder r = scalar_ReduceHalfPiHuge(x, &n);
  y[0] = r.y0;
  y[1] = r.y1;
  return n;
}

}  // namespace vesk
