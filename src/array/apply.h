// The loops of the lane levels: whole vectors of N elements through a lane
// kernel, the lanes the kernel marks rare through the scalar function, and the
// last n mod N elements: one alone through the scalar function, two or three
// (of four lanes) as one vector padded with a copy of its first element.  An
// array of one element goes to the scalar function before the loop's frame
// is set up (the loops proper are out of line).
//
// Every vector and every single element is loaded before anything is stored
// for it, and a rare lane is recomputed from the loaded value, so a result
// array may be the input array.
// A kernel writes every lane and returns a bitmask of its rare lanes (see
// lanes/lane.h); this file is the only caller, through a Kernel object with
//   unsigned operator()(D x, D* out)             one argument,
//   unsigned operator()(D x, D y, D* out)        two,
// or, for the two-pass block loops at the end (sine, cosine, and both),
// static first(x) giving a vector's state and second(state, out...) its
// results; and a static scalar(double...) giving one element of the scalar
// function.
#pragma once

#include <cstddef>

#include "array/lanes/lane.h"

namespace vesk::array {

using lanes::lane_count;
using lanes::load;
using lanes::store;

// Four lanes: the elements x[0 .. m) (m = 2 or 3) in the first lanes, x[0]
// in the others; and the first m lanes of v stored to r[0 .. m).  Each is
// made of moves of a two-lane half and of single doubles at fixed lanes, so
// that no vector is assembled in memory lane by lane and read back whole.
using Half = lanes::Lanes<2>::D;
template <class D>
inline D load_partial(const double* x, size_t m) {
  static_assert(lane_count<D> == 4);
  const Half low = load<Half>(x);
  const Half high = m == 2 ? lanes::splat<Half>(low[0]) : Half{load<double>(x + 2), low[0]};
  return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}
template <class D>
inline void store_partial(double* r, D v, size_t m) {
  static_assert(lane_count<D> == 4);
  store<Half>(r, __builtin_shufflevector(v, v, 0, 1));
  if (m == 3) store<double>(r + 2, v[2]);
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

// One element through the scalar function.
template <class Kernel>
inline void unary_element(const double* x, double* r) {
  lanes::before_scalar_code();
  store<double>(r, Kernel::scalar(load<double>(x)));
}

template <class D, class Kernel>
[[gnu::noinline]] void map_unary_vectors(const double* x, double* r, size_t n) {
  constexpr size_t N = lane_count<D>;
  size_t i = 0;
  for (; i + N <= n; i += N) {
    store<D>(r + i, unary_vector<D, Kernel>(load<D>(x + i), (1u << N) - 1));
  }
  if (const size_t m = n - i; m == 1) {
    unary_element<Kernel>(x + i, r + i);
  } else if constexpr (N == 4) {
    if (m != 0) store_partial<D>(r + i, unary_vector<D, Kernel>(load_partial<D>(x + i, m), (1u << m) - 1), m);
  }
}
template <class D, class Kernel>
void map_unary(const double* x, double* r, size_t n) {
  if (n == 1) return unary_element<Kernel>(x, r);
  map_unary_vectors<D, Kernel>(x, r, n);
}

template <class D, class Kernel>
inline D binary_vector(D u, D v, unsigned valid) {
  D out;
  const unsigned rare = Kernel()(u, v, &out) & valid;
  if (rare != 0) [[unlikely]] out = fix_rare<D, Kernel>(rare, u, v, out);
  return out;
}

template <class Kernel>
inline void binary_element(const double* x, const double* y, double* r) {
  lanes::before_scalar_code();
  store<double>(r, Kernel::scalar(load<double>(x), load<double>(y)));
}

template <class D, class Kernel>
inline void binary_vectors(const double* x, const double* y, double* r, size_t n) {
  constexpr size_t N = lane_count<D>;
  size_t i = 0;
  for (; i + N <= n; i += N) {
    store<D>(r + i, binary_vector<D, Kernel>(load<D>(x + i), load<D>(y + i), (1u << N) - 1));
  }
  if (const size_t m = n - i; m == 1) {
    binary_element<Kernel>(x + i, y + i, r + i);
  } else if constexpr (N == 4) {
    if (m != 0)
      store_partial<D>(r + i, binary_vector<D, Kernel>(load_partial<D>(x + i, m), load_partial<D>(y + i, m), (1u << m) - 1), m);
  }
}
template <class D, class Kernel>
[[gnu::noinline]] void map_binary_vectors(const double* x, const double* y, double* r, size_t n) {
  binary_vectors<D, Kernel>(x, y, r, n);
}
template <class D, class Kernel>
void map_binary(const double* x, const double* y, double* r, size_t n) {
  if (n == 1) return binary_element<Kernel>(x, y, r);
  map_binary_vectors<D, Kernel>(x, y, r, n);
}

// Blocks of B vectors through a kernel that interleaves their independent
// chains (Kernel::block, the same operations lane by lane), then the rest as
// map_binary does.  A block is loaded whole before any of it is stored.  The
// kernel marks the lanes it leaves and gives one more vector for each
// (aux[b]), from which Kernel::fix completes them, handing what is still rare
// to the scalar function (fix_rare).
template <class D, class Kernel, int B>
[[gnu::noinline]] void map_binary_block_vectors(const double* x, const double* y, double* r, size_t n) {
  constexpr size_t N = lane_count<D>;
  constexpr unsigned all = (1u << N) - 1;
  size_t i = 0;
  for (; i + B * N <= n; i += B * N) {
    D u[B], v[B], out[B], aux[B];
    unsigned rare[B];
    for (int b = 0; b < B; ++b) {
      u[b] = load<D>(x + i + b * N);
      v[b] = load<D>(y + i + b * N);
    }
    Kernel::template block<B>(u, v, out, rare, aux);
    for (int b = 0; b < B; ++b) {
      if ((rare[b] & all) != 0) [[unlikely]] out[b] = Kernel::fix(rare[b] & all, u[b], v[b], aux[b], out[b]);
      store<D>(r + i + b * N, out[b]);
    }
  }
  binary_vectors<D, Kernel>(x + i, y + i, r + i, n - i);
}
template <class D, class Kernel, int B>
void map_binary_blocks(const double* x, const double* y, double* r, size_t n) {
  if (n == 1) return binary_element<Kernel>(x, y, r);
  map_binary_block_vectors<D, Kernel, B>(x, y, r, n);
}

// The sines are stored before the cosines, so that when s and c are the same
// array it ends holding the cosines, as the scalar function leaves it.
template <class Kernel>
inline void sincos_element(const double* x, double* s, double* c) {
  lanes::before_scalar_code();
  double so, co;
  Kernel::scalar(load<double>(x), &so, &co);
  store<double>(s, so);
  store<double>(c, co);
}

// The elements x[0 .. m) (0 < m <= N) as a vector, padded with x[m - 1].
template <class D>
inline D gathered_vector(const double* x, size_t m) {
  D v = lanes::splat<D>(x[m - 1]);
  for (size_t j = 0; j + 1 < m; ++j) v[j] = x[j];
  return v;
}

// Blocks of B vectors through a kernel in two passes, both inline in the loop:
// Kernel::first(x) for every vector of the block, which keeps its state
// (Kernel::State<D>, holding x and the bitmask `rare` of its rare lanes), then
// Kernel::second on each state and the stores.  The first pass's vectors are
// independent of one another, and so are the second's: each pass is a short
// loop whose iterations overlap.  The whole block is loaded before any of it
// is stored, the last n mod N elements as one vector padded as load_partial
// pads it.
//
// A block with rare lanes has them redone after its stores, out of line
// (fix_rare_lanes): a vector whose lanes are all rare through fix_rare as it
// is; the rare lanes of the other vectors gathered into whole vectors for
// fix_rare, their results written over the lanes they came from, so that a
// few rare lanes spread over many vectors cost a few rare vectors, not one
// each.
template <class D, class Kernel, size_t B, class Store>
[[gnu::noinline]] void fix_rare_lanes(const typename Kernel::template State<D>* st, size_t vectors, Store store_at) {
  constexpr size_t N = lane_count<D>;
  constexpr unsigned all = (1u << N) - 1;
  double x[B * N];
  unsigned at[B * N];
  size_t count = 0;
  for (size_t b = 0; b < vectors; ++b) {
    const unsigned rare = st[b].rare;
    if (rare == all) {
      store_at.rare_vector(b * N, all, st[b].x);
    } else {
      for (unsigned m = rare; m != 0; m &= m - 1) {
        const unsigned j = static_cast<unsigned>(__builtin_ctz(m));
        x[count] = st[b].x[j];
        at[count] = static_cast<unsigned>(b * N) + j;
        ++count;
      }
    }
  }
  for (size_t k = 0; k < count; k += N) {
    const size_t m = count - k < N ? count - k : N;
    store_at.gathered(at + k, m, gathered_vector<D>(x + k, m));
  }
}
template <class D, class Kernel, size_t B, class Store>
[[gnu::always_inline]] inline void two_passes(const double* x, size_t vectors, Store store_at) {
  constexpr size_t N = lane_count<D>;
  typename Kernel::template State<D> st[B];
  unsigned rare = 0;
  for (size_t b = 0; b < vectors; ++b) st[b] = Kernel::first(load<D>(x + b * N));
  for (size_t b = 0; b < vectors; ++b) {
    store_at(b * N, st[b]);
    rare |= st[b].rare;
  }
  if (rare != 0) [[unlikely]] fix_rare_lanes<D, Kernel, B>(st, vectors, store_at);
}

// The stores of a block of map_unary_two_pass: the second pass of a vector,
// a vector of rare lanes, a gathered vector.
template <class D, class Kernel>
struct UnaryStores {
  double* r;
  template <class State>
  [[gnu::always_inline]] void operator()(size_t at, const State& q) const {
    D out;
    Kernel::second(q, &out);
    store<D>(r + at, out);
  }
  void rare_vector(size_t at, unsigned valid, D x) const { store<D>(r + at, fix_rare<D, Kernel>(valid, x, x)); }
  void gathered(const unsigned* at, size_t m, D x) const {
    const D out = fix_rare<D, Kernel>((1u << m) - 1, x, x);
    for (size_t j = 0; j < m; ++j) store<double>(r + at[j], out[j]);
  }
};

template <class D, class Kernel, size_t B>
[[gnu::noinline]] void map_unary_two_pass_vectors(const double* x, double* r, size_t n) {
  constexpr size_t N = lane_count<D>;
  size_t i = 0;
  for (; i + B * N <= n; i += B * N) two_passes<D, Kernel, B>(x + i, B, UnaryStores<D, Kernel>{r + i});
  if (const size_t v = (n - i) / N; v != 0) {
    two_passes<D, Kernel, B>(x + i, v, UnaryStores<D, Kernel>{r + i});
    i += v * N;
  }
  if (const size_t m = n - i; m == 1) {
    unary_element<Kernel>(x + i, r + i);
  } else if constexpr (N == 4) {
    if (m != 0) {
      const auto q = Kernel::first(load_partial<D>(x + i, m));
      const unsigned rare = q.rare & ((1u << m) - 1);
      D out;
      Kernel::second(q, &out);
      if (rare != 0) [[unlikely]] out = fix_rare<D, Kernel>(rare, q.x, out);
      store_partial<D>(r + i, out, m);
    }
  }
}
template <class D, class Kernel, size_t B>
void map_unary_two_pass(const double* x, double* r, size_t n) {
  if (n == 1) return unary_element<Kernel>(x, r);
  map_unary_two_pass_vectors<D, Kernel, B>(x, r, n);
}

// The same for a kernel of sine and cosine; the sines are stored before the
// cosines, element by element for the gathered lanes too, so that when s
// and c are the same array it ends holding the cosines, as the scalar
// function leaves it.
template <class D, class Kernel>
struct SinCosStores {
  double *s, *c;
  template <class State>
  [[gnu::always_inline]] void operator()(size_t at, const State& q) const {
    D so, co;
    Kernel::second(q, &so, &co);
    store<D>(s + at, so);
    store<D>(c + at, co);
  }
  void rare_vector(size_t at, unsigned valid, D x) const {
    D so = x, co = x;
    fix_rare_sincos<D, Kernel>(valid, x, &so, &co);
    store<D>(s + at, so);
    store<D>(c + at, co);
  }
  void gathered(const unsigned* at, size_t m, D x) const {
    D so = x, co = x;
    fix_rare_sincos<D, Kernel>((1u << m) - 1, x, &so, &co);
    for (size_t j = 0; j < m; ++j) {
      store<double>(s + at[j], so[j]);
      store<double>(c + at[j], co[j]);
    }
  }
};

template <class D, class Kernel, size_t B>
[[gnu::noinline]] void map_sincos_two_pass_vectors(const double* x, double* s, double* c, size_t n) {
  constexpr size_t N = lane_count<D>;
  size_t i = 0;
  for (; i + B * N <= n; i += B * N) two_passes<D, Kernel, B>(x + i, B, SinCosStores<D, Kernel>{s + i, c + i});
  if (const size_t v = (n - i) / N; v != 0) {
    two_passes<D, Kernel, B>(x + i, v, SinCosStores<D, Kernel>{s + i, c + i});
    i += v * N;
  }
  if (const size_t m = n - i; m == 1) {
    sincos_element<Kernel>(x + i, s + i, c + i);
  } else if constexpr (N == 4) {
    if (m != 0) {
      const auto q = Kernel::first(load_partial<D>(x + i, m));
      const unsigned rare = q.rare & ((1u << m) - 1);
      D so, co;
      Kernel::second(q, &so, &co);
      if (rare != 0) [[unlikely]] fix_rare_sincos<D, Kernel>(rare, q.x, &so, &co);
      store_partial<D>(s + i, so, m);
      store_partial<D>(c + i, co, m);
    }
  }
}
template <class D, class Kernel, size_t B>
void map_sincos_two_pass(const double* x, double* s, double* c, size_t n) {
  if (n == 1) return sincos_element<Kernel>(x, s, c);
  map_sincos_two_pass_vectors<D, Kernel, B>(x, s, c, n);
}

}  // namespace vesk::array
