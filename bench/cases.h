// The rows of the benchmark: one function on one input domain, with the
// implementations that are compared on it (vesk, glibc's libm, SLEEF).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Every row holds this many distinct seeded inputs: too many for the branch
// predictor to learn, so the primary figures are those of a column of data.
inline constexpr std::size_t kInputs = 131072;
// The learned regime: the first kRepeated of them, called again and again, so
// that the predictor learns every data-dependent branch.
inline constexpr std::size_t kRepeated = 4096;

// How a peer is called; every peer of a row is called through a pointer of
// its own native type, none is inlined.
enum class Shape { nullary, unary, binary, sincos_ptr, sincos_pair };

using Nullary = double (*)();
using Unary = double (*)(double);
using Binary = double (*)(double, double);
using SinCosPtr = void (*)(double, double*, double*);
struct Pair {
  double first, second;
};
using SinCosPair = Pair (*)(double);  // SLEEF returns the two results in registers

struct Peer {
  Shape shape = Shape::unary;
  void* fn = nullptr;  // null: the peer has no such function
};

enum PeerIndex { kVesk = 0, kGlibc = 1, kSleef = 2, kPeers = 3 };
inline constexpr std::array<const char*, kPeers> kPeerNames = {"vesk", "glibc", "sleef"};

struct Case {
  std::string function;  // "exp"
  std::string domain;    // "[-700, 700]"
  std::array<Peer, kPeers> peers;
  std::vector<double> x, y;  // y is empty for one-argument functions
  double target = 0.0;       // throughput ratio to glibc to reach; 0: none
};

// The rows, with vesk's exports taken from the library at `vesk_library`
// (verify/exports' loader).  Exits with a message when the library cannot be
// loaded or lacks an export.
std::vector<Case> make_cases(const char* vesk_library);

}  // namespace bench
