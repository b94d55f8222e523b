// The two measured loops, shared by the timed runs and the instruction counts.
#pragma once

#include "cases.h"

namespace bench {

// Independent calls: out[i] = f(x[i]) (and y[i]) for the first n inputs; a
// sine and cosine pair writes out[i] and out2[i].
void throughput_pass(const Peer& peer, const Case& c, std::size_t n, double* out, double* out2);

// A dependent chain over the first n inputs: input i is x[i] with the previous
// result folded in by an AND with a mask the compiler cannot see is zero, so
// every call waits for the one before it.  Returns the last result.
double latency_pass(const Peer& peer, const Case& c, std::size_t n);

// The same loops around functions that only return (or store) their argument:
// what the loop and the call cost by themselves.
Peer empty_peer(Shape shape);

}  // namespace bench
