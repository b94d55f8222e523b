// The host diagnostics bridge, run against the stand-in host.
#pragma once

#include "functions.h"

namespace vesk_tool {

// Calls vokTalvoErrMsg(identifier, kind) with a fresh stand-in host log, and
// describes in r.host what the bridge asked of the host.
void run_bridge(const Args& a, Results& r);

}  // namespace vesk_tool
