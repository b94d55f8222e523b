// The loops of the lane levels: whole vectors of N elements through a lane
// kernel, the lanes the kernel marks rare through the scalar function, and the
// last n mod N elements as one vector padded with a copy of its first element.
//
// Every vector is loaded before anything is stored for it, and a rare lane is
// recomputed from the loaded value, so a result array may be the input array.
// A kernel writes every lane and returns a bitmask of its rare lanes (see
// lanes/lane.h); this file is the only caller, through a Kernel object with
//   unsigned operator()(D x, D* out)             one argument,
//   unsigned operator()(D x, D y, D* out)        two,
//   unsigned operator()(D x, D* s, D* c)         sine and cosine,
// and a static scalar(double...) giving one element of the scalar function.
#pragma once

#include <cstddef>

#include "array/lanes/lane.h"

namespace vesk::array {

using lanes::lane_count;
using lanes::load;
using lanes::store;

// The elements x[0 .. m) (0 < m < N) in the first lanes, x[0] in the others.
template <class D>
inline D load_partial(const double* x, size_t m) {
  D v = lanes::splat<D>(load<double>(x));
  for (size_t j = 1; j < m; ++j) v[j] = load<double>(x + j);
  return v;
}
template <class D>
inline void store_partial(double* r, D v, size_t m) {
  for (size_t j = 0; j < m; ++j) store<double>(r + j, v[j]);
}

// The rare lanes replaced, out of line and by value, so that the common path
// keeps its vectors in registers.  A kernel with a second form for vectors
// with rare lanes (again(Kernel, ...), found by argument-dependent lookup)
// redoes the vector with it first, and only the lanes that form still
// returns go to the scalar function.
template <class D, class Kernel>
[[gnu::noinline]] D fix_rare(unsigned rare, D x, D out) {
  if constexpr (requires { again(Kernel{}, x, &out); }) rare &= again(Kernel{}, x, &out);
  for (int j = 0; j < lane_count<D>; ++j)
    if (rare & (1u << j)) out[j] = Kernel::scalar(x[j]);
  return out;
}
template <class D, class Kernel>
[[gnu::noinline]] D fix_rare(unsigned rare, D x, D y, D out) {
  for (int j = 0; j < lane_count<D>; ++j)
    if (rare & (1u << j)) out[j] = Kernel::scalar(x[j], y[j]);
  return out;
}
template <class D, class Kernel>
[[gnu::noinline]] void fix_rare_sincos(unsigned rare, D x, D* s, D* c) {
  if constexpr (requires { again(Kernel{}, x, s, c); }) rare &= again(Kernel{}, x, s, c);
  for (int j = 0; j < lane_count<D>; ++j)
    if (rare & (1u << j)) {
      double sj, cj;
      Kernel::scalar(x[j], &sj, &cj);
      (*s)[j] = sj;
      (*c)[j] = cj;
    }
}

template <class D, class Kernel>
inline D unary_vector(D v, unsigned valid) {
  D out;
  const unsigned rare = Kernel()(v, &out) & valid;
  if (rare != 0) [[unlikely]] out = fix_rare<D, Kernel>(rare, v, out);
  return out;
}

template <class D, class Kernel>
void map_unary(const double* x, double* r, size_t n) {
  constexpr size_t N = lane_count<D>;
  size_t i = 0;
  for (; i + N <= n; i += N) {
    store<D>(r + i, unary_vector<D, Kernel>(load<D>(x + i), (1u << N) - 1));
  }
  if (const size_t m = n - i; m != 0) {
    store_partial<D>(r + i, unary_vector<D, Kernel>(load_partial<D>(x + i, m), (1u << m) - 1), m);
  }
}

template <class D, class Kernel>
inline D binary_vector(D u, D v, unsigned valid) {
  D out;
  const unsigned rare = Kernel()(u, v, &out) & valid;
  if (rare != 0) [[unlikely]] out = fix_rare<D, Kernel>(rare, u, v, out);
  return out;
}

template <class D, class Kernel>
void map_binary(const double* x, const double* y, double* r, size_t n) {
  constexpr size_t N = lane_count<D>;
  size_t i = 0;
  for (; i + N <= n; i += N) {
    store<D>(r + i, binary_vector<D, Kernel>(load<D>(x + i), load<D>(y + i), (1u << N) - 1));
  }
  if (const size_t m = n - i; m != 0) {
    store_partial<D>(r + i, binary_vector<D, Kernel>(load_partial<D>(x + i, m), load_partial<D>(y + i, m), (1u << m) - 1), m);
  }
}

// Blocks of B vectors through a kernel that interleaves their independent
// chains (Kernel::block, the same operations lane by lane), then the rest as
// map_binary does.  A block is loaded whole before any of it is stored.
template <class D, class Kernel, int B>
void map_binary_blocks(const double* x, const double* y, double* r, size_t n) {
  constexpr size_t N = lane_count<D>;
  constexpr unsigned all = (1u << N) - 1;
  size_t i = 0;
  for (; i + B * N <= n; i += B * N) {
    D u[B], v[B], out[B];
    unsigned rare[B];
    for (int b = 0; b < B; ++b) {
      u[b] = load<D>(x + i + b * N);
      v[b] = load<D>(y + i + b * N);
    }
    Kernel::template block<B>(u, v, out, rare);
    for (int b = 0; b < B; ++b) {
      if ((rare[b] & all) != 0) [[unlikely]] out[b] = fix_rare<D, Kernel>(rare[b] & all, u[b], v[b], out[b]);
      store<D>(r + i + b * N, out[b]);
    }
  }
  map_binary<D, Kernel>(x + i, y + i, r + i, n - i);
}

template <class D, class Kernel>
inline void sincos_vector(D v, D* s, D* c, unsigned valid) {
  const unsigned rare = Kernel()(v, s, c) & valid;
  if (rare != 0) [[unlikely]] fix_rare_sincos<D, Kernel>(rare, v, s, c);
}

// The sines are stored before the cosines, so that when s and c are the same
// array it ends holding the cosines, as the scalar function leaves it.
template <class D, class Kernel>
void map_sincos(const double* x, double* s, double* c, size_t n) {
  constexpr size_t N = lane_count<D>;
  size_t i = 0;
  for (; i + N <= n; i += N) {
    D so, co;
    sincos_vector<D, Kernel>(load<D>(x + i), &so, &co, (1u << N) - 1);
    store<D>(s + i, so);
    store<D>(c + i, co);
  }
  if (const size_t m = n - i; m != 0) {
    D so, co;
    sincos_vector<D, Kernel>(load_partial<D>(x + i, m), &so, &co, (1u << m) - 1);
    store_partial<D>(s + i, so, m);
    store_partial<D>(c + i, co, m);
  }
}

}  // namespace vesk::array
