// Errors of the math exports in units in the last place, against MPFR.
//
// The error of a result r for the exact value v is |r - v| / ulp(v), with
// ulp(v) = 2^(e-53) for 2^(e-1) <= |v| < 2^e and 2^-1074 in the subnormal
// range; v is computed with 160 bits (mod: exactly).  Input i of a run is a
// function of the seed and i alone, so a run gives the same inputs, the same
// largest error and the same worst inputs with any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesk_exports.h"

namespace vesk_accuracy {

// The functions measured, by the tool's names.  Sincos gives the bits of sin
// and cos and is measured through them.
inline constexpr const char* kFunctions[] = {"pi", "exp", "log", "pow", "sqrt", "sin",
                                             "cos", "atan", "abs", "floor", "mod"};

// Arguments a function takes (0, 1 or 2); -1 for an unknown name.
int arity(const std::string& fn);

// Where inputs are drawn: uniformly in value over [lo, hi], or (bits)
// uniformly over the binary64 values from lo to hi in order, so that every
// binade in the range gets its share.
struct Range {
  double lo = 0, hi = 0;
  bool bits = false;
};

struct Request {
  std::string fn;
  Range x, y;              // y for pow and mod only
  bool integer_y = false;  // y rounded to the nearest integer after drawing
  uint64_t count = 0;      // inputs drawn (pi: always one)
  uint64_t seed = 0;
  unsigned threads = 1;
  int keep = 5;  // worst inputs kept
};

// One measured input.
struct Point {
  double x = 0, y = 0;
  double result = 0;   // the library's
  double nearest = 0;  // the correctly rounded value
  double ulps = 0;
  uint64_t index = 0;  // input number within its run
};

struct Report {
  uint64_t measured = 0;
  uint64_t skipped = 0;  // no finite exact value, or a non-finite result
  uint64_t snapped = 0;  // mod: a zero from the snapping step where the exact value is not
  double max_ulps = 0, sum_ulps = 0;
  std::vector<Point> worst;  // largest first; ties by input number
};

// Measures request.count inputs of request.fn drawn from its ranges.
Report run(const vesk_verify::Exports& e, const Request& request);

// Measures one input.  Returns false when it has no finite exact value or the
// result is not finite (then *p holds the result only), or when mod snapped
// it to zero (*snapped set).
bool measure(const vesk_verify::Exports& e, const std::string& fn, double x, double y, Point* p,
             bool* snapped = nullptr);

// One input of the catalogue of hard inputs (verify/catalogue/FUNCTION.txt)
// to measure: the function its file is named after, the arguments' bit
// patterns, the entry's comment, and where it is.
struct Case {
  std::string fn;
  uint64_t x = 0, y = 0;
  std::string comment;
  std::string file;
  int line = 0;
};

// The inputs of a catalogue file, or of every function's file when `path` is
// the catalogue's directory; only those of the group `group` unless it is
// empty.  Entries of one argument in a two-argument function's file (pow's
// thresholds of x or y alone) are not inputs.  False with *error naming the
// file, line and fault.
bool read_cases(const std::string& path, const std::string& group, std::vector<Case>* cases, std::string* error);

// The inputs of the catalogue at `path` (a file or the directory) that the
// accuracy measurement adds to its domains: every entry of read_cases(path,
// "") for its function, one-argument entries with both signs as the tests
// take them, and sin.txt's for cos too (they share the reduction and the
// kernels); when `path` is a directory, also each value of its shared.txt
// with both signs for every one-argument function, and every pair of those
// for pow and mod.  Each input once, in the order of function, x and y bits.
bool catalogue_inputs(const std::string& path, std::vector<Case>* inputs, std::string* error);

// "MPFR 4.2.0"
std::string oracle_version();

}  // namespace vesk_accuracy
