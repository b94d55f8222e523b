// A StrictMath process fed through pipes: one per worker thread and function.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesk_campaign {

class JavaStream {
 public:
  JavaStream() = default;
  JavaStream(const JavaStream&) = delete;
  JavaStream& operator=(const JavaStream&) = delete;
  ~JavaStream();

  // Starts `java -cp jar StrictMathStream fn`; false (with *error) on failure.
  bool start(const std::string& java, const std::string& jar, const std::string& fn, std::string* error);

  // StrictMath of every input (pairs for pow: ys has the exponents), as bit
  // patterns, in order.  False when the process fails.
  bool eval(const std::vector<uint64_t>& xs, const std::vector<uint64_t>& ys, std::vector<uint64_t>* out);

  bool running() const { return pid_ > 0; }

 private:
  void stop();
  pid_t pid_ = -1;
  int to_child_ = -1, from_child_ = -1;
  int arity_ = 1;
  std::vector<unsigned char> buf_;
};

}  // namespace vesk_campaign
