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
//   select_rarely(m, a, b)
//                      select, for a double by a branch that is rarely taken
//   any_lane(m)        m holds in some lane
//   magnitude(x)       x with its sign bit cleared
//   clear_low_word(x), clear_if_less(a, b, v)
//                      common/words.h's, lane by lane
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
inline double select_rarely(bool m, double a, double b) {
  double r = b;
  if (m) [[unlikely]] r = a;
  return r;
}
inline bool any_lane(bool m) { return m; }
inline double magnitude(double x) { return clear_sign(x); }

// The lane forms, defined in array/lanes/lane.h: declared here, so that a core
// in this namespace finds them where it is defined (a lane vector, a built-in
// type, brings no namespace of its own to the lookup).  For a double the
// functions above are the better match.  select<D>(mask, a, b) names the
// lane vector and takes a signed or an unsigned mask.
template <class V, class M> V select(M mask, V a, V b);
template <class V, class M> V select_rarely(M mask, V a, V b);
template <class M> bool any_lane(M mask);
template <class V> V magnitude(V x);
template <class V> V clear_low_word(V x);
template <class V> V clear_if_less(V a, V b, V v);

}  // namespace vesk
