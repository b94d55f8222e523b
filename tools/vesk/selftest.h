// vesk selftest: the installed libraries' digests over a fixed input set,
// against the digests recorded for this major version.
#pragma once

namespace vesk_tool {

// Runs "vesk selftest ..." (argv[0] is "selftest").  Exit status: 0 every
// digest as recorded, 1 any differs (or a level could not be run), 2 usage
// or a missing or unreadable record.
int run_selftest(int argc, char** argv);

}  // namespace vesk_tool
