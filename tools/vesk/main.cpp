// vesk: evaluates the library's functions from the command line or in batch.
//
//   vesk exp 1                   one call: "2.7182818284590455 0x4005BF0A8B14576A"
//   vesk --batch table.txt       one output line per line of "FUNCTION ARGS..."
//   vesk --compare sin 1e22      beside the C library's result and the distance
//   vesk ulp log 0.5 2           the error against MPFR (when built with it)
//   vesk selftest                the installed libraries' digests against the recorded ones
//
// Exit status: 0 when every input was evaluated, 1 when any input was
// rejected (the rest of a batch is still evaluated), 2 for a usage or I/O error.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "functions.h"
#include "number.h"
#include "output.h"
#include "selftest.h"
#include "ulp_command.h"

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
    "       vesk ulp FUNCTION LO HI [N] [--seed S] [--max-ulp E] ...   (vesk ulp --help)\n"
    "       vesk selftest [--print-digests | --print-inputs FUNCTION]   (vesk selftest --help)\n"
    "\n"
    "Evaluates vesk's bit-exact functions and prints each result as the shortest\n"
    "decimal that reads back to it and as its 64-bit pattern.  vesk --list shows\n"
    "the functions; diag ID KIND runs the host diagnostics bridge against the\n"
    "stand-in host and shows what it sent.  Options may stand anywhere; a word\n"
    "that reads as a negative number (-1, -inf, -0x1p-3) is an argument.\n"
    "\n"
    "Options:\n"
    "  -b, --batch[=FILE]   read lines of \"FUNCTION ARGUMENT...\" from FILE (or\n"
    "                       standard input when FILE is absent or -), one output\n"
    "                       line each; in text a blank or # comment line is\n"
    "                       written back as it came, so lines stay in step\n"
    "  -c, --compare        also show the C library's result and the distance in\n"
    "                       units in the last place (ulps), or n/a and why\n"
    "  -f, --format=FORMAT  text (default), csv or json (one object a line)\n"
    "  -x, --hex            values as hex floats (0x1.8p+1) instead of decimals\n"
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
  Style style;
  bool batch = false;
  const char* batch_file = nullptr;  // from --batch=FILE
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
    for (int i = 0; i < f->results; ++i)
      row.distance[i] = compare_results(*f, row.args, row.vesk.value[i], row.libm.value[i]);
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

  // The errno of the failed read, after kFailed.
  int error() const { return error_; }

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
    errno = 0;
    const size_t n = std::fread(buffer_ + end_, 1, kCapacity - end_, file_);
    end_ += n;
    if (n == 0) {
      at_end_ = true;
      failed_ = std::ferror(file_) != 0;
      if (failed_) error_ = errno != 0 ? errno : EIO;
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
  int error_ = 0;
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
    std::fprintf(stderr, "vesk: cannot write the results: %s\n", std::strerror(g_work.out.error()));
    return 2;
  }
  return rejected ? 1 : 0;
}

bool is_blank_or_comment(const Tokens& t) { return t.count == 0; }

// A text line as written back: without the carriage return of a CRLF line.
std::string_view echoed(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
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
  const Style& style = o.style;
  write_header(g_work.out, style);
  Row& row = g_work.row;
  Tokens tokens;
  bool rejected = false;
  uint64_t line_number = 0;
  std::string_view line;
  LineReader::Status status;
  while (!g_work.out.failed() && (status = reader.next(&line)) != LineReader::kEnd && status != LineReader::kFailed) {
    ++line_number;
    row.line = line_number;
    if (status == LineReader::kTooLong) {
      std::snprintf(g_work.error, sizeof g_work.error, "line too long (more than %zu bytes)", kMaxLine);
      row.function = nullptr;
      row.error = g_work.error;
    } else {
      // A UTF-8 byte-order mark, as some editors write it, is not part of the line.
      if (line_number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      split(line, tokens);
      if (is_blank_or_comment(tokens)) {
        if (style.format == Format::kText) write_echo(g_work.out, echoed(line));
        if (interactive) g_work.out.flush();
        continue;
      }
      evaluate(tokens, style.compare, row, g_work.error, g_work.identifier);
    }
    if (row.error != nullptr) {
      rejected = true;
      std::fprintf(stderr, "vesk: %s:%llu: %s\n", name, static_cast<unsigned long long>(line_number), row.error);
    }
    write_row(g_work.out, style, row);
    if (interactive) g_work.out.flush();
  }
  if (g_work.out.failed()) return finish(rejected);  // stopped at the first failed write
  if (status == LineReader::kFailed) {
    std::fprintf(stderr, "vesk: cannot read %s after line %llu: %s\n", name,
                 static_cast<unsigned long long>(line_number), std::strerror(reader.error()));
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
  if (!evaluate(tokens, o.style.compare, row, g_work.error, g_work.identifier)) {
    std::fprintf(stderr, "vesk: %s\n", row.error);
    return 1;
  }
  write_header(g_work.out, o.style);
  write_row(g_work.out, o.style, row);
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

// Whether a word reads as a negative number ("-1", "-.5", "-inf", "-nan",
// "-0x1p-3"): such a word is an argument, never an option.
bool is_negative_number(const char* a) {
  if (a[0] != '-') return false;
  const char c = a[1];
  if ((c >= '0' && c <= '9') || c == '.') return true;
  return strncasecmp(a + 1, "inf", 3) == 0 || strncasecmp(a + 1, "nan", 3) == 0;
}

int run(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "ulp") == 0) return run_ulp(argc - 1, argv + 1);
  if (argc >= 2 && std::strcmp(argv[1], "selftest") == 0) return run_selftest(argc - 1, argv + 1);

  // getopt_long moves the arguments behind the options; a negative number is
  // hidden from it behind a stand-in word of its own and put back afterwards.
  std::vector<char*> words(argv, argv + argc);
  struct Hidden {
    char stand_in[2] = "#";
    char* word = nullptr;
  };
  std::vector<Hidden> hidden(static_cast<size_t>(argc));
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!is_negative_number(argv[i])) continue;
    hidden[static_cast<size_t>(i)].word = argv[i];
    words[static_cast<size_t>(i)] = hidden[static_cast<size_t>(i)].stand_in;
  }
  words.push_back(nullptr);

  static const option kLong[] = {
      {"batch", optional_argument, nullptr, 'b'}, {"compare", no_argument, nullptr, 'c'},
      {"format", required_argument, nullptr, 'f'}, {"hex", no_argument, nullptr, 'x'},
      {"list", no_argument, nullptr, 'l'},         {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0},
  };
  Options o;
  bool list = false;
  opterr = 0;
  optind = 1;
  const int n = argc;
  char** w = words.data();
  for (int c; (c = getopt_long(n, w, ":b::cf:xlhV", kLong, nullptr)) != -1;) {
    switch (c) {
      case 'b':
        o.batch = true;
        if (optarg != nullptr) o.batch_file = optarg;
        break;
      case 'c': o.style.compare = true; break;
      case 'x': o.style.hex = true; break;
      case 'f':
        if (std::strcmp(optarg, "text") == 0) o.style.format = Format::kText;
        else if (std::strcmp(optarg, "csv") == 0) o.style.format = Format::kCsv;
        else if (std::strcmp(optarg, "json") == 0) o.style.format = Format::kJson;
        else return usage_error("unknown format ", optarg);
        break;
      case 'l': list = true; break;
      case 'h':
        std::fputs(kUsage, stdout);
        return finish(false);
      case 'V':
        std::printf("vesk %s\n", VESK_VERSION);
        return finish(false);
      case ':': {
        char what[64];
        std::snprintf(what, sizeof what, "%s needs a value", w[optind - 1]);
        return usage_error(what, optopt == 'f' ? " (text, csv or json)" : "");
      }
      default: {
        // a short option inside a cluster ("-cq") is named by itself
        char shown_option[3] = {'-', static_cast<char>(optopt), '\0'};
        return usage_error("unknown option ", optopt != 0 ? shown_option : w[optind - 1]);
      }
    }
  }
  // The arguments, with the hidden numbers back in their places.
  std::vector<char*> args;
  for (int i = optind; i < n; ++i) {
    char* a = w[i];
    for (const Hidden& h : hidden)
      if (a == h.stand_in) a = h.word;
    args.push_back(a);
  }
  if (list) return list_functions();
  if (o.batch) {
    const size_t files = args.size() + (o.batch_file != nullptr ? 1 : 0);
    if (files > 1) return usage_error("--batch reads one file", "");
    return run_batch(o, o.batch_file != nullptr ? o.batch_file : args.empty() ? nullptr : args[0]);
  }
  if (args.empty()) return usage_error("no function given", "");
  return run_single(o, args.data(), static_cast<int>(args.size()));
}

}  // namespace
}  // namespace vesk_tool

int main(int argc, char** argv) { return vesk_tool::run(argc, argv); }
