// The measured loops.  Each peer is called through a pointer of its own type;
// the loops are out of line so that every peer runs the same machine code
// around its call.
#include "loops.h"

#include <emmintrin.h>

namespace bench {

namespace {

// All-zero bits, read at run time: AND with it keeps the dependency but not the value.
volatile double g_zero_bits = 0.0;

// Returns input bit for bit while making it depend on previous: previous = 2.5 ANDed with the zero
// mask gives zero bits, and OR with 1.0 gives 1.0. Multiplying by zero and adding would not do,
// since an infinite or NaN previous would turn the result into NaN.
inline double fold(double previous, __m128d mask, double input) {
  const __m128d p = _mm_and_pd(_mm_set_sd(previous), mask);
  return _mm_cvtsd_f64(_mm_or_pd(p, _mm_set_sd(input)));
}

// One function for each shape, kept out of line so that the baseline still pays for a real call.
[[gnu::noinline]] double empty_nullary() { return 0.0; }
[[gnu::noinline]] double empty_unary(double x) { return x; }
[[gnu::noinline]] double empty_binary(double x, double) { return x; }
[[gnu::noinline]] void empty_sincos_ptr(double x, double* s, double* c) {
  *s = x;
  *c = x;
}
[[gnu::noinline]] Pair empty_sincos_pair(double x) { return Pair{x, x}; }

}  // namespace

// The shape is examined once, outside the loops, so the loops carry no dispatch cost. peer.fn must
// not be null, x and the outputs need at least n elements, and out2 is used by the two sincos
// shapes only.
void throughput_pass(const Peer& peer, const Case& c, std::size_t n, double* out, double* out2) {
  const double* x = c.x.data();
  const double* y = c.y.data();
  switch (peer.shape) {
    case Shape::nullary: {
      // shape is the only record of the pointer's real type, so it must agree with fn here and in
      // every case below.
      const auto f = reinterpret_cast<Nullary>(peer.fn);
      for (std::size_t i = 0; i < n; ++i) out[i] = f();
      break;
    }
    case Shape::unary: {
      const auto f = reinterpret_cast<Unary>(peer.fn);
      for (std::size_t i = 0; i < n; ++i) out[i] = f(x[i]);
      break;
    }
    case Shape::binary: {
      const auto f = reinterpret_cast<Binary>(peer.fn);
      // The only shape that reads y, which is empty for one-argument functions.
      for (std::size_t i = 0; i < n; ++i) out[i] = f(x[i], y[i]);
      break;
    }
    case Shape::sincos_ptr: {
      const auto f = reinterpret_cast<SinCosPtr>(peer.fn);
      for (std::size_t i = 0; i < n; ++i) f(x[i], &out[i], &out2[i]);
      break;
    }
    case Shape::sincos_pair: {
      const auto f = reinterpret_cast<SinCosPair>(peer.fn);
      for (std::size_t i = 0; i < n; ++i) {
        const Pair p = f(x[i]);
        out[i] = p.first;
        out2[i] = p.second;
      }
      break;
    }
  }
}

double latency_pass(const Peer& peer, const Case& c, std::size_t n) {
  const double* x = c.x.data();
  const double* y = c.y.data();
  // The volatile is read once, before the loop, so the chain adds no memory load per call while
  // the compiler still cannot assume the mask is zero.
  const __m128d mask = _mm_set1_pd(g_zero_bits);
  double r = 0.0;
  switch (peer.shape) {
    case Shape::nullary: {
      const auto f = reinterpret_cast<Nullary>(peer.fn);
      // With no argument to carry the chain, the results are linked after each call instead.
      for (std::size_t i = 0; i < n; ++i) r = fold(r, mask, f());
      break;
    }
    case Shape::unary: {
      const auto f = reinterpret_cast<Unary>(peer.fn);
      for (std::size_t i = 0; i < n; ++i) r = f(fold(r, mask, x[i]));
      break;
    }
    case Shape::binary: {
      const auto f = reinterpret_cast<Binary>(peer.fn);
      // Chaining through x alone is enough to make the call wait; y[i] goes in unchanged.
      for (std::size_t i = 0; i < n; ++i) r = f(fold(r, mask, x[i]), y[i]);
      break;
    }
    case Shape::sincos_ptr: {
      const auto f = reinterpret_cast<SinCosPtr>(peer.fn);
      double s = 0.0;
      // Folds in both previous results, so the next call waits for the slower of the two. The
      // argument is computed before the call overwrites s and r.
      for (std::size_t i = 0; i < n; ++i) f(fold(s, mask, fold(r, mask, x[i])), &s, &r);
      r = fold(s, mask, r);
      break;
    }
    case Shape::sincos_pair: {
      const auto f = reinterpret_cast<SinCosPair>(peer.fn);
      double s = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const Pair p = f(fold(s, mask, fold(r, mask, x[i])));
        s = p.first;
        r = p.second;
      }
      // Gives back the second result unchanged, yet still depends on the first.
      r = fold(s, mask, r);
      break;
    }
  }
  return r;
}

// Each pointer is stored with the shape whose type the passes cast it back to, so the result can
// be timed like any other peer.
Peer empty_peer(Shape shape) {
  switch (shape) {
    case Shape::nullary: return Peer{shape, reinterpret_cast<void*>(&empty_nullary)};
    case Shape::unary: return Peer{shape, reinterpret_cast<void*>(&empty_unary)};
    case Shape::binary: return Peer{shape, reinterpret_cast<void*>(&empty_binary)};
    case Shape::sincos_ptr: return Peer{shape, reinterpret_cast<void*>(&empty_sincos_ptr)};
    case Shape::sincos_pair: return Peer{shape, reinterpret_cast<void*>(&empty_sincos_pair)};
  }
  // Reached only for a value outside the enumerators; its fn is null, so it must not be handed to
  // a pass.
  return Peer{};
}

}  // namespace bench
