// The campaign's array part: every export of a built libvesk-array.so at every
// level this processor has, element by element against the scalar exports of
// the libvesk.so under test, bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesk_exports.h"

namespace vesk_campaign {

struct ArrayOptions {
  std::string lib;                     // the libvesk-array.so
  std::vector<std::string> functions;  // campaign names ("exp", ..., "sincos"); empty: all
  // VESK_ARRAY_LEVEL values, or "lanes" for every lane level this processor
  // has; empty: every level it has.
  std::vector<std::string> levels;
  bool long_mode = false;
  double scale = 1.0;
  uint64_t seed = 0;
  unsigned threads = 2;
  int show = 5;
};

// The default libvesk-array.so: this build's.
const char* default_array_library_path();

struct ArrayTotals {
  uint64_t compared = 0, differ = 0;
};

// Runs the array part and prints its rows (in the campaign's table format)
// and its differences.  Returns false when the run could not be made (the
// library does not load, a level is unknown), with the reason on stderr.
bool run_array_part(const ArrayOptions& o, const vesk_verify::Exports& scalar, ArrayTotals* totals);

}  // namespace vesk_campaign
