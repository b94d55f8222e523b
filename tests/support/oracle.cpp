/*
 * Feeds a batch of bit patterns to a Java child process: inputs go to a temporary file as hex
 * lines, the child reads it as standard input, and its output lines are parsed back into patterns.
 * A failure is recorded as non-fatal and yields an empty vector, so callers must check the size
 * before indexing.
 */
#include "oracle.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vesk_test {

bool oracle_available() {
  return std::string(VESK_JAVA).size() > 0 && access(VESK_ORACLE_JAR, R_OK) == 0;
}

std::vector<uint64_t> strict_math(const std::string& fn, const std::vector<uint64_t>& x,
                                  const std::vector<uint64_t>& y) {
  std::vector<uint64_t> out;
  char path[] = "/tmp/vesk-oracle-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    ADD_FAILURE() << "mkstemp failed";
    return out;
  }
  FILE* f = fdopen(fd, "w");
  for (size_t i = 0; i < x.size(); ++i) {
    // An empty y selects the one-argument form; otherwise y needs at least x.size() elements.
    if (y.empty())
      std::fprintf(f, "%016" PRIx64 "\n", x[i]);
    else
      std::fprintf(f, "%016" PRIx64 " %016" PRIx64 "\n", x[i], y[i]);
  }
  // Closing flushes the buffered lines, so it must come before the child opens the file.
  std::fclose(f);
  const std::string cmd = std::string("'") + VESK_JAVA + "' -Xshare:auto -cp '" + VESK_ORACLE_JAR +
                          "' StrictMathOracle " + fn + " < " + path;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) {
    ADD_FAILURE() << "cannot run " << cmd;
    unlink(path);
    return out;
  }
  out.reserve(x.size());
  char line[64];
  while (std::fgets(line, sizeof line, p) != nullptr) out.push_back(std::strtoull(line, nullptr, 16));
  const int status = pclose(p);
  unlink(path);
  if (status != 0 || out.size() != x.size()) {
    ADD_FAILURE() << "oracle failed (status " << status << ", " << out.size() << " of " << x.size()
                  << " results): " << cmd;
    out.clear();
  }
  return out;
}

}  // namespace vesk_test
