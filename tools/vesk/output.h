// Result lines of the vesk tool in its three formats, through one buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "functions.h"

namespace vesk_tool {

enum class Format : uint8_t { kText, kCsv, kJson };

// A buffered writer: results go out in large blocks, not one write a line.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room for n more bytes (n at most kCapacity); write there, then commit.
  char* reserve(size_t n) {
    if (kCapacity - used_ < n) flush();
    return buffer_ + used_;
  }
  void commit(char* end) { used_ = static_cast<size_t>(end - buffer_); }
  void put(std::string_view s);

  // Writes out what is buffered; false once any write has failed.  After a
  // failure nothing more is written.
  bool flush();
  bool failed() const { return failed_; }
  // The errno of the first failed write, taken when it failed.
  int error() const { return error_; }

  static constexpr size_t kCapacity = 1 << 16;

 private:
  std::FILE* file_;
  size_t used_ = 0;
  bool failed_ = false;
  int error_ = 0;
  char buffer_[kCapacity];
};

// How result lines are written.
struct Style {
  Format format = Format::kText;
  bool compare = false;  // the C library's results and the distances too
  bool hex = false;      // values as hex floats instead of decimals
};

// One evaluated line: what was asked, what vesk gave and, in compare mode,
// what the C library gave and how far apart they are.  error is set instead
// for a rejected line.
struct Row {
  uint64_t line;
  const Function* function;
  Args args;
  Results vesk;
  Results libm;
  bool compared;  // libm and distance hold the C library's results
  Comparison distance[2];
  const char* error;  // null for a good line
};

void write_header(Output& out, const Style& style);
void write_row(Output& out, const Style& style, const Row& row);
// A blank or comment line of a text batch, written back as it came so that
// output lines stay in step with input lines.
void write_echo(Output& out, std::string_view line);

}  // namespace vesk_tool
