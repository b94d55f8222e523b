// The value a computation core is written over: one binary64 (V = double), or
// one binary64 per lane (a lane vector, array/lanes/lane.h).
//
// A core written once over V performs in every lane exactly the operations the
// scalar routine performs, in its order: + - * / act lane by lane with the
// same rounding (every library target is compiled with -ffp-contract=off).
// What differs between the two kinds is named here and nowhere else:
//   constant<V>(c)     c itself, or c in every lane, bit for bit
//   a < b, a == b ...  for a double a bool; for lane vectors a mask whose
//                      lanes are all ones (true) or zero (lane.h)
//   select(m, a, b)    m ? a : b lane by lane, the bits of a or b unchanged
//   any_lane(m)        m holds in some lane
//   magnitude(x)       x with its sign bit cleared
// The scalar drivers keep their branches around a core; the lane drivers turn
// the same tests into masks and hand the rare lanes to the scalar export.
#pragma once

#include <type_traits>

#include "common/words.h"

namespace vesk {

template <class V>
inline V constant(double c) {
  if constexpr (std::is_same_v<V, double>) {
    return c;
  } else {
    V r;
    for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(double)); ++i) r[i] = c;
    return r;
  }
}

inline double select(bool m, double a, double b) { return m ? a : b; }
inline bool any_lane(bool m) { return m; }
inline double magnitude(double x) { return clear_sign(x); }

}  // namespace vesk
