// The client of StrictMathOracle.java: one Java process per function, fed bit
// patterns through pipes.  The tests and the campaign both reach StrictMath
// through it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesk_oracle {

// The Java runtime and the oracle's jar that this build found; empty strings
// when it found no Java.
const char* configured_java();
const char* configured_jar();

// True when java can be run and jar read.
bool available(const std::string& java = configured_java(), const std::string& jar = configured_jar());

class StrictMathProcess {
 public:
  StrictMathProcess() = default;
  StrictMathProcess(const StrictMathProcess&) = delete;
  StrictMathProcess& operator=(const StrictMathProcess&) = delete;
  ~StrictMathProcess();

  // Starts `java -cp jar StrictMathOracle fn` (fn: exp log pow sin cos atan);
  // false (with *error) on failure.
  bool start(const std::string& fn, std::string* error, const std::string& java = configured_java(),
             const std::string& jar = configured_jar());

  // StrictMath of every input (pairs for pow: ys has the exponents), as bit
  // patterns, in order.  False when the process fails.
  bool eval(const std::vector<uint64_t>& xs, const std::vector<uint64_t>& ys, std::vector<uint64_t>* out);

 private:
  void stop();
  pid_t pid_ = -1;
  int to_child_ = -1, from_child_ = -1;
  int arity_ = 1;
  std::vector<unsigned char> buf_;
};

}  // namespace vesk_oracle
