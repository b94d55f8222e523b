// The functions the vesk tool can evaluate: one table, one row a function.
#pragma once

#include <cstdint>
#include <string_view>

namespace vesk_tool {

// What a function takes from its command line or batch line.
enum class Shape : uint8_t {
  kNone,    // pi
  kX,       // one binary64
  kXY,      // two binary64, x first
  kMessage  // a message identifier and a 32-bit kind (the host bridge)
};

struct Args {
  double x[2];
  const char* identifier;  // NUL-terminated, for kMessage
  int32_t kind;
};

struct Results {
  double value[2];
  int32_t status;  // kMessage: the integer the bridge returned
  char host[1024];  // kMessage: what the bridge asked of the host, one line
};

struct Function {
  const char* name;         // as typed: "exp"
  const char* export_name;  // the library's symbol: "vesk_scalar_Exp"
  Shape shape;
  int results;  // binary64 results: 0 (kMessage), 1 or 2 (sincos)
  void (*call)(const Args&, Results&);
  // The C library's counterpart for compare mode; null where there is none,
  // and then no_libm says why.
  void (*libm)(const Args&, Results&);
  const char* libm_name;
  const char* summary;
  // Why result i of the two has no distance in ulps (a rule of vesk's own
  // that the C library does not share), or null when the distance means
  // something.  Null for functions whose every distance does.
  const char* (*compare_note)(const Args&, double vesk, double libm);
  const char* no_libm;
};

// The distance in ulps between vesk's result i and the C library's, or why
// there is none; for a row evaluated in compare mode.
struct Comparison {
  bool defined;
  uint64_t ulps;
  const char* why;  // set when !defined
};
Comparison compare_results(const Function& f, const Args& a, double vesk, double libm);

// Finds a function by its name or its export name; null when unknown.
const Function* find_function(std::string_view name);

// The table, for --list and --help.
const Function* functions_begin();
const Function* functions_end();

// The number of arguments a shape takes.
int arity(Shape shape);

}  // namespace vesk_tool
