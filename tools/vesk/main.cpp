// vesk: evaluates the library's functions from the command line or in batch.
//
//   vesk exp 1                   one call: "2.718281828459045 0x4005BF0A8B145769"
//   vesk --batch table.txt       one result line per line of "FUNCTION ARGS..."
//   vesk --compare sin 1e22      beside the C library's result and the distance
//
// Exit status: 0 when every input was evaluated, 1 when any input was
// rejected (the rest of a batch is still evaluated), 2 for a usage or I/O error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "functions.h"
#include "number.h"
#include "output.h"

#ifndef VESK_VERSION
#define VESK_VERSION "unknown"
#endif

namespace vesk_tool {
namespace {

constexpr size_t kMaxLine = 4096;  // bytes of one batch line, newline excluded
constexpr int kMaxTokens = 4;      // the name and up to three arguments are kept

constexpr const char kUsage[] =
    "usage: vesk [OPTIONS] FUNCTION [ARGUMENT...]\n"
    "       vesk [OPTIONS] --batch [FILE]\n"
    "\n"
    "Evaluates vesk's bit-exact functions and prints each result as the shortest\n"
    "decimal that reads back to it and as its 64-bit pattern.  vesk --list shows\n"
    "the functions; diag ID KIND runs the host diagnostics bridge against the\n"
    "stand-in host and shows what it sent.\n"
    "\n"
    "Options:\n"
    "  -b, --batch [FILE]   read lines of \"FUNCTION ARGUMENT...\" from FILE (or\n"
    "                       standard input when FILE is absent or -), one result\n"
    "                       line each; blank lines and # comments are skipped\n"
    "  -c, --compare        also show the C library's result and the distance in\n"
    "                       units in the last place (ulps)\n"
    "  -f, --format FORMAT  text (default), csv or json (one object a line)\n"
    "  -l, --list           list the functions\n"
    "  -h, --help           show this help\n"
    "  -V, --version        show the version\n"
    "\n"
    "Numbers: decimals (0.1, -2e-300), hex floats with a p exponent (0x1.8p+1),\n"
    "inf, -inf, nan (0x7FF8000000000000), -nan (0xFFF8000000000000), or a bit\n"
    "pattern: 0x and exactly 16 hex digits (0x7FF0000000000001, a signalling NaN).\n"
    "A decimal that rounds to zero or infinity is rejected.\n"
    "\n"
    "Exit status: 0 all evaluated, 1 some input rejected, 2 usage or I/O error.\n"
    "See vesk(1).\n";

struct Options {
  Format format = Format::kText;
  bool compare = false;
  bool batch = false;
};

// Tokens quoted in error messages: printable, and cut short when long.
struct Shown {
  char text[48];
};

Shown shown(std::string_view s) {
  Shown r;
  const size_t limit = sizeof r.text - 4;
  size_t n = 0;
  for (; n < s.size() && n < limit; ++n) {
    const unsigned char c = static_cast<unsigned char>(s[n]);
    r.text[n] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (n < s.size()) {
    std::memcpy(r.text + n, "...", 3);
    n += 3;
  }
  r.text[n] = '\0';
  return r;
}

// A function name and its arguments, split from one input.
struct Tokens {
  std::string_view item[kMaxTokens];
  int count = 0;  // every token, also those beyond kMaxTokens
};

// Evaluates one call; on a rejected input sets row.error to a message in
// error[] and returns false.
bool evaluate(const Tokens& t, bool compare, Row& row, char (&error)[256], char (&identifier)[kMaxLine + 1]) {
  row.function = nullptr;
  row.compared = false;
  row.error = nullptr;
  const Function* f = find_function(t.item[0]);
  if (f == nullptr) {
    std::snprintf(error, sizeof error, "unknown function \"%s\" (vesk --list shows them)", shown(t.item[0]).text);
    row.error = error;
    return false;
  }
  row.function = f;
  const int want = arity(f->shape), got = t.count - 1;
  if (got != want) {
    std::snprintf(error, sizeof error, "%s takes %d argument%s, got %d", f->name, want, want == 1 ? "" : "s", got);
    row.error = error;
    return false;
  }
  const char* why = nullptr;
  if (f->shape == Shape::kMessage) {
    const std::string_view id = t.item[1];
    std::memcpy(identifier, id.data(), id.size());
    identifier[id.size()] = '\0';
    row.args.identifier = identifier;
    if (!parse_int32(t.item[2], &row.args.kind, &why)) {
      std::snprintf(error, sizeof error, "%s: kind \"%s\": %s", f->name, shown(t.item[2]).text, why);
      row.error = error;
      return false;
    }
  } else {
    for (int i = 0; i < want; ++i) {
      if (!parse_binary64(t.item[1 + i], &row.args.x[i], &why)) {
        std::snprintf(error, sizeof error, "%s: argument %d \"%s\": %s", f->name, i + 1,
                      shown(t.item[1 + i]).text, why);
        row.error = error;
        return false;
      }
    }
  }
  f->call(row.args, row.vesk);
  if (compare && f->libm != nullptr) {
    f->libm(row.args, row.libm);
    row.compared = true;
  }
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a batch line at white space; '#' starts a comment.
void split(std::string_view line, Tokens& t) {
  t.count = 0;
  size_t i = 0;
  while (true) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i == line.size() || line[i] == '#') return;
    const size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (t.count < kMaxTokens) t.item[t.count] = line.substr(start, i - start);
    ++t.count;
  }
}

// Lines from a file through one large buffer: no allocation a line.
class LineReader {
 public:
  enum Status { kLine, kTooLong, kEnd, kFailed };

  explicit LineReader(std::FILE* file) : file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  Status next(std::string_view* line) {
    while (true) {
      const size_t available = end_ - begin_;
      const size_t window = available < kMaxLine + 1 ? available : kMaxLine + 1;
      const char* nl = static_cast<const char*>(std::memchr(buffer_ + begin_, '\n', window));
      if (nl != nullptr) {
        *line = std::string_view(buffer_ + begin_, static_cast<size_t>(nl - (buffer_ + begin_)));
        begin_ = static_cast<size_t>(nl - buffer_) + 1;
        return kLine;
      }
      if (available > kMaxLine) return skip_long_line();
      if (at_end_) {
        if (available == 0) return failed_ ? kFailed : kEnd;
        *line = std::string_view(buffer_ + begin_, available);  // no final newline
        begin_ = end_;
        return kLine;
      }
      fill();
    }
  }

 private:
  static constexpr size_t kCapacity = 1 << 20;

  void fill() {
    if (begin_ != 0) {
      std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    const size_t n = std::fread(buffer_ + end_, 1, kCapacity - end_, file_);
    end_ += n;
    if (n == 0) {
      at_end_ = true;
      failed_ = std::ferror(file_) != 0;
    }
  }

  // Drops the rest of an overlong line, up to and including its newline.
  Status skip_long_line() {
    while (true) {
      const char* nl = static_cast<const char*>(std::memchr(buffer_ + begin_, '\n', end_ - begin_));
      if (nl != nullptr) {
        begin_ = static_cast<size_t>(nl - buffer_) + 1;
        return kTooLong;
      }
      begin_ = end_ = 0;
      if (at_end_) return kTooLong;
      fill();
    }
  }

  std::FILE* file_;
  size_t begin_ = 0, end_ = 0;
  bool at_end_ = false, failed_ = false;
  char buffer_[kCapacity];
};

// Per-run storage, static so that a batch allocates nothing and the large
// buffers stay off the stack.
struct Work {
  Output out{stdout};
  char error[256];
  char identifier[kMaxLine + 1];
  Row row;
};
Work g_work;

int finish(bool rejected) {
  if (!g_work.out.flush()) {
    std::fprintf(stderr, "vesk: cannot write the results: %s\n", std::strerror(errno));
    return 2;
  }
  return rejected ? 1 : 0;
}

int run_batch(const Options& o, const char* path) {
  std::FILE* file = stdin;
  const char* name = "<stdin>";
  if (path != nullptr && std::strcmp(path, "-") != 0) {
    file = std::fopen(path, "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "vesk: cannot open %s: %s\n", path, std::strerror(errno));
      return 2;
    }
    name = path;
  }
  static LineReader reader(file);
  // Typed lines get their answers at once; files and pipes go in large blocks.
  const bool interactive = isatty(fileno(file)) != 0;
  write_header(g_work.out, o.format, o.compare);
  Row& row = g_work.row;
  Tokens tokens;
  bool rejected = false;
  uint64_t line_number = 0;
  std::string_view line;
  LineReader::Status status;
  while ((status = reader.next(&line)) != LineReader::kEnd && status != LineReader::kFailed) {
    ++line_number;
    row.line = line_number;
    if (status == LineReader::kTooLong) {
      std::snprintf(g_work.error, sizeof g_work.error, "line too long (more than %zu bytes)", kMaxLine);
      row.function = nullptr;
      row.error = g_work.error;
    } else {
      split(line, tokens);
      if (tokens.count == 0) continue;
      evaluate(tokens, o.compare, row, g_work.error, g_work.identifier);
    }
    if (row.error != nullptr) {
      rejected = true;
      std::fprintf(stderr, "vesk: %s:%llu: %s\n", name, static_cast<unsigned long long>(line_number), row.error);
    }
    write_row(g_work.out, o.format, o.compare, row);
    if (interactive) g_work.out.flush();
  }
  if (status == LineReader::kFailed) {
    std::fprintf(stderr, "vesk: cannot read %s after line %llu\n", name, static_cast<unsigned long long>(line_number));
    finish(rejected);
    return 2;
  }
  return finish(rejected);
}

int run_single(const Options& o, char** argv, int argc) {
  Tokens tokens;
  for (int i = 0; i < argc; ++i) {
    if (tokens.count < kMaxTokens) tokens.item[tokens.count] = argv[i];
    ++tokens.count;
  }
  Row& row = g_work.row;
  row.line = 1;
  for (int i = 0; i < argc && i < kMaxTokens; ++i) {
    if (tokens.item[i].size() > kMaxLine) {
      std::fprintf(stderr, "vesk: argument too long (more than %zu bytes)\n", kMaxLine);
      return 1;
    }
  }
  if (!evaluate(tokens, o.compare, row, g_work.error, g_work.identifier)) {
    std::fprintf(stderr, "vesk: %s\n", row.error);
    return 1;
  }
  write_header(g_work.out, o.format, o.compare);
  write_row(g_work.out, o.format, o.compare, row);
  return finish(false);
}

int list_functions() {
  for (const Function* f = functions_begin(); f != functions_end(); ++f) {
    const char* args = f->shape == Shape::kNone ? "" : f->shape == Shape::kX ? " x" : f->shape == Shape::kXY ? " x y" : " ID KIND";
    char call[32];
    std::snprintf(call, sizeof call, "%s%s", f->name, args);
    std::printf("%-14s %-20s %-52s compare: %s\n", call, f->export_name, f->summary,
                f->libm != nullptr ? f->libm_name : "-");
  }
  return finish(false);
}

int usage_error(const char* what, const char* detail) {
  std::fprintf(stderr, "vesk: %s%s (vesk --help shows the usage)\n", what, detail);
  return 2;
}

bool parse_format(std::string_view s, Format* f) {
  if (s == "text") *f = Format::kText;
  else if (s == "csv") *f = Format::kCsv;
  else if (s == "json") *f = Format::kJson;
  else return false;
  return true;
}

int run(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a.size() < 2 || a[0] != '-' || (a[1] >= '0' && a[1] <= '9') || a[1] == '.') break;  // not an option
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return finish(false);
    }
    if (a == "-V" || a == "--version") {
      std::printf("vesk %s\n", VESK_VERSION);
      return finish(false);
    }
    if (a == "-l" || a == "--list") return list_functions();
    if (a == "-b" || a == "--batch") {
      o.batch = true;
    } else if (a == "-c" || a == "--compare") {
      o.compare = true;
    } else if (a == "-f" || a == "--format") {
      if (i + 1 == argc) return usage_error("--format needs text, csv or json", "");
      if (!parse_format(argv[++i], &o.format)) return usage_error("unknown format ", argv[i]);
    } else if (a.starts_with("--format=")) {
      if (!parse_format(a.substr(9), &o.format)) return usage_error("unknown format ", argv[i] + 9);
    } else {
      return usage_error("unknown option ", argv[i]);
    }
  }
  if (o.batch) {
    if (argc - i > 1) return usage_error("--batch reads one file", "");
    return run_batch(o, i < argc ? argv[i] : nullptr);
  }
  if (i == argc) return usage_error("no function given", "");
  return run_single(o, argv + i, argc - i);
}

}  // namespace
}  // namespace vesk_tool

int main(int argc, char** argv) { return vesk_tool::run(argc, argv); }
