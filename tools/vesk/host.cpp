// The host diagnostics bridge, run against the stand-in host.
//
// The stand-in host records every call the bridge makes; this turns the record
// into one line that reads the same on every run: host values and handle
// arrays are named by their first appearance (h1, h2; a1, a2), not by address.
//
//   kuCreateString_800("E:x") -> h1; vokCallCorvane_800(1, a1, 1, a2=[h1],
//   "message") -> 0, a1[0]=h2; vokCallCorvane_800(0, NULL, 1, a1=[h2], "error") -> 0
#include "host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "standin_host.h"
#include "vesk.h"

namespace vesk_tool {
namespace {

// Appends to a fixed buffer; what does not fit is cut off.
class Line {
 public:
  Line(char* buffer, size_t size) : p_(buffer), end_(buffer + size - 1) { *p_ = '\0'; }

  __attribute__((format(printf, 2, 3))) void add(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(p_, static_cast<size_t>(end_ - p_) + 1, format, args);
    va_end(args);
    if (n > 0) p_ += static_cast<size_t>(n) < static_cast<size_t>(end_ - p_) ? static_cast<size_t>(n) : static_cast<size_t>(end_ - p_);
  }

  // At most 48 characters of a text, quoted, control characters shown as '?'.
  void text(const char* s) {
    if (s == nullptr) return add("null");
    char shown[52];
    size_t n = 0;
    for (; s[n] != '\0' && n < 48; ++n) {
      const unsigned char c = static_cast<unsigned char>(s[n]);
      shown[n] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    shown[n] = '\0';
    add("\"%s%s\"", shown, s[n] != '\0' ? "..." : "");
  }

 private:
  char* p_;
  char* end_;
};

// Small names for pointers, in order of first appearance.
class Names {
 public:
  explicit Names(char prefix) : prefix_(prefix) {}
  void put(Line& line, const void* pointer) {
    if (pointer == nullptr) return line.add("NULL");
    int i = 0;
    while (i < count_ && seen_[i] != pointer) ++i;
    if (i == count_ && count_ < kMax) seen_[count_++] = pointer;
    if (i == kMax) return line.add("%p", pointer);
    line.add("%c%d", prefix_, i + 1);
  }

 private:
  static constexpr int kMax = 16;
  const void* seen_[kMax];
  int count_ = 0;
  char prefix_;
};

}  // namespace

void run_bridge(const Args& a, Results& r) {
  standin_host_reset();
  r.status = vokTalvoErrMsg(a.identifier, a.kind);

  Line line(r.host, sizeof r.host);
  Names handles('h'), arrays('a');
  const size_t calls = standin_host_call_count();
  if (calls == 0) line.add("no host call");
  for (size_t i = 0; i < calls; ++i) {
    const standin_host_call* c = standin_host_call_at(i);
    if (c == nullptr) {
      line.add("; ... %zu more", calls - i);
      break;
    }
    if (i != 0) line.add("; ");
    if (std::strcmp(c->function, "kuCreateString_800") == 0) {
      line.add("kuCreateString_800(");
      line.text(c->text);
      if (c->text != a.identifier) line.add(" (not the caller's pointer)");
      line.add(") -> ");
      handles.put(line, c->handle);
      continue;
    }
    line.add("vokCallCorvane_800(%d, ", c->result_count);
    arrays.put(line, c->results);
    line.add(", %d, ", c->argument_count);
    arrays.put(line, c->arguments);
    if (c->arguments != nullptr && c->argument_count >= 1) {
      line.add("=[");
      handles.put(line, c->argument0);
      line.add("]");
    }
    line.add(", ");
    line.text(c->name_copy);
    line.add(") -> %d", c->returned);
    if (c->results != nullptr && c->result_count >= 1) {
      line.add(", ");
      arrays.put(line, c->results);
      line.add("[0]=");
      handles.put(line, c->result0);
    }
  }
  standin_host_reset();  // the host values point at the identifier: drop them now
}

}  // namespace vesk_tool
