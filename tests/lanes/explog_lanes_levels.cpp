// Which lane levels this CPU runs.
#include "explog_lanes.h"

namespace vesk_lanes_test {

bool level_available(int lanes) {
  if (lanes == 2) return true;
#if defined(__x86_64__)
  if (lanes == 4) return __builtin_cpu_supports("avx2");
#endif
  return false;
}

}  // namespace vesk_lanes_test
