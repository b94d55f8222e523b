// vesk ulp: the error of a function against MPFR over a range of inputs.
//
//   vesk ulp FUNCTION LO HI [N]            exp log sqrt sin cos atan abs floor
//   vesk ulp FUNCTION XLO XHI YLO YHI [N]  pow mod
//   vesk ulp pi
//   vesk ulp --cases FILE|DIR              each input of the catalogue of hard inputs
//
// Prints the largest and the mean error and the worst inputs as hex floats
// and bit patterns; exits 1 when the largest error is above --max-ulp.
#include "ulp_command.h"

#include <cstdio>

#ifndef VESK_HAVE_MPFR

namespace vesk_tool {

// Keeps the command present in a build without MPFR; it returns the same status 2 as a usage
// error.
int run_ulp(int, char**) {
  std::fprintf(stderr,
               "vesk: ulp measures against MPFR, and this vesk was built without it "
               "(install libmpfr-dev and build again)\n");
  return 2;
}

}  // namespace vesk_tool

#else

#include <getopt.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "linked_exports.h"
#include "number.h"
#include "ulp.h"

namespace vesk_tool {
namespace {

// The defaults quoted here for N, the seed and the threads are set at the top of run_ulp, so the
// text and the code have to change together.
constexpr const char kUlpUsage[] =
    "usage: vesk ulp FUNCTION LO HI [N] [OPTIONS]\n"
    "       vesk ulp pow|mod XLO XHI YLO YHI [N] [OPTIONS]\n"
    "       vesk ulp pi\n"
    "       vesk ulp --cases FILE|DIR [--max-ulp E]\n"
    "\n"
    "Measures the error of a vesk function against MPFR's correctly rounded\n"
    "values, in units in the last place of the exact value, on N inputs (default\n"
    "1000000) drawn from [LO, HI]: uniformly in value, or with --bits uniformly\n"
    "over the binary64 values in the range, so that every binade gets its share.\n"
    "Input i depends on the seed and i only: the same command gives the same\n"
    "figures and worst inputs with any number of threads.  Functions: exp log pow\n"
    "sqrt sin cos atan abs floor mod pi (sincos gives the bits of sin and cos).\n"
    "\n"
    "Options:\n"
    "  -s, --seed=S        seed of the inputs (default 1)\n"
    "  -m, --max-ulp=E     exit with status 1 when the largest error is above E\n"
    "  -t, --threads=T     threads (default: one per processor)\n"
    "  -w, --worst=K       worst inputs shown (default 5)\n"
    "      --bits          draw x over the binary64 values from LO to HI\n"
    "      --y-bits        the same for y\n"
    "      --integer-y     round each y to the nearest integer\n"
    "      --cases=FILE    measure each input of a catalogue file FUNCTION.txt\n"
    "                      (lines \"X [Y]  # comment\", bit patterns), or of every\n"
    "                      function's file of a directory (verify/catalogue)\n"
    "  -h, --help          show this help\n"
    "\n"
    "A mod result that the snapping step makes zero is counted apart (its exact\n"
    "value is not a zero).  Exit status: 0 measured, 1 above --max-ulp, 2 usage\n"
    "error.\n";

// Returns the exit status 2 so that a caller can report and leave in one statement.
int ulp_usage_error(const std::string& what) {
  std::fprintf(stderr, "vesk ulp: %s (vesk ulp --help shows the usage)\n", what.c_str());
  return 2;
}

// Goes through parse_binary64, so any form it accepts works as long as the value is whole: 1e7
// passes, 2.5 does not. The test !(v >= 1) also rejects NaN, and the upper bound rejects infinity,
// so the conversion to an integer is exact.
bool parse_count(const char* s, uint64_t* out) {
  // digits, or a power-of-ten form such as 1e7
  double v = 0;
  const char* why = nullptr;
  if (!parse_binary64(s, &v, &why) || !(v >= 1) || v > 0x1p53 || v != std::floor(v)) return false;
  *out = static_cast<uint64_t>(v);
  return true;
}

// Base 0 lets strtoull read decimal, 0x hex and octal with a leading 0, so "010" is 8. errno is
// cleared first because strtoull sets it on overflow but does not reset it on success, and a stale
// value would reject a good number.
bool parse_unsigned(const char* s, uint64_t* out) {
  if (*s == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(s, &end, 0);
  if (*end != '\0' || errno != 0 || *s == '-') return false;
  *out = v;
  return true;
}

// "0x1.46650107cbafdp+0 (0x3FF46650107CBAFD)"
std::string shown(double v) {
  // One byte more than the longest output, because format_hex and format_bits return the end
  // without writing a null.
  char hex[kHexMax + 1], bits[kBitsLen + 1];
  *format_hex(hex, v) = '\0';
  *format_bits(bits, v) = '\0';
  return std::string(hex) + " (" + bits + ")";
}

// The largest error rounded up to three decimals, so the figure shown is
// never below the one measured.
double up3(double u) { return std::max(0.0, std::ceil(u * 1000.0 - 1e-9) / 1000.0); }

// Both the case listing and the worst inputs of a range run are printed through here. y is shown
// only for functions of two arguments, as for the others it plays no part.
void print_point(const vesk_accuracy::Point& p, int arity) {
  std::printf("  x %s", shown(p.x).c_str());
  if (arity == 2) std::printf("  y %s", shown(p.y).c_str());
  std::printf("  -> %s  correctly rounded %s  %.6f ulp\n", shown(p.result).c_str(), shown(p.nearest).c_str(), p.ulps);
}

// Measures the listed inputs one after another and prints each as it goes. Returns 2 when the
// cases can't be read, 1 when limited is set and the largest error exceeds max_ulp, otherwise 0.
// max_ulp has no effect unless limited is set.
int run_cases(const vesk_verify::Exports& e, const std::string& path, bool limited, double max_ulp) {
  std::vector<vesk_accuracy::Case> cases;
  std::string error;
  if (!vesk_accuracy::read_cases(path, "", &cases, &error)) {
    std::fprintf(stderr, "vesk ulp: %s\n", error.c_str());
    return 2;
  }
  std::printf("%zu inputs of %s against %s\n", cases.size(), path.c_str(), vesk_accuracy::oracle_version().c_str());
  double largest = 0;
  for (const auto& c : cases) {
    vesk_accuracy::Point p;
    bool snapped = false;
    // Cases hold bit patterns, so the exact inputs are restored with no decimal rounding on the
    // way.
    const double x = std::bit_cast<double>(c.x), y = std::bit_cast<double>(c.y);
    const bool measured = vesk_accuracy::measure(e, c.fn, x, y, &p, &snapped);
    std::printf("%s:%d: %s", c.file.c_str(), c.line, c.fn.c_str());
    // An input without a measured error is listed with its reason but does not enter the largest
    // error, so it can't trip the limit.
    if (!measured) {
      std::printf(" %s: %s\n", shown(x).c_str(), snapped ? "snapped to zero" : "no finite exact value or result");
      continue;
    }
    largest = std::max(largest, p.ulps);
    std::printf(" %.6f ulp\n", p.ulps);
    print_point(p, vesk_accuracy::arity(c.fn));
  }
  std::printf("largest error %.3f ulp\n", up3(largest));
  // Compares the unrounded error, not the figure printed above. With a limit of 0.5, an error of
  // 0.5 passes and 0.5004 fails.
  if (limited && largest > max_ulp) {
    std::fprintf(stderr, "vesk ulp: largest error %.6f ulp is above --max-ulp %g\n", largest, max_ulp);
    return 1;
  }
  return 0;
}

}  // namespace

// Parses options and positional arguments in any order, then either hands over to run_cases or
// checks the function and its range, prints a heading, runs the measurement and prints the report.
// All argument errors return 2 before any measuring starts.
int run_ulp(int argc, char** argv) {
  // Options with a long form only are numbered from 256, above every character code, so they can't
  // collide with the short option letters in the switch.
  enum { kBits = 256, kYBits, kIntegerY, kCases };
  static const option kLong[] = {
      {"seed", required_argument, nullptr, 's'},    {"max-ulp", required_argument, nullptr, 'm'},
      {"threads", required_argument, nullptr, 't'}, {"worst", required_argument, nullptr, 'w'},
      {"bits", no_argument, nullptr, kBits},        {"y-bits", no_argument, nullptr, kYBits},
      {"integer-y", no_argument, nullptr, kIntegerY}, {"cases", required_argument, nullptr, kCases},
      {"help", no_argument, nullptr, 'h'},          {nullptr, 0, nullptr, 0},
  };
  vesk_accuracy::Request request;
  request.seed = 1;
  request.count = 1000000;
  // hardware_concurrency may return 0 when the count is unknown, so at least one thread is
  // requested.
  request.threads = std::max(1u, std::thread::hardware_concurrency());
  // Records that --max-ulp was given, since a limit of 0 is valid and can't stand for no limit.
  bool limited = false;
  double max_ulp = 0;
  std::string cases;
  // Ranges may be negative numbers: stop option parsing at them ("-1" is a
  // bound, not an option), by keeping getopt in order and taking arguments
  // as they come.
  std::vector<const char*> positional;
  // Silences getopt's own messages; errors are reported through ulp_usage_error instead.
  opterr = 0;
  // getopt keeps its position in a global. Parsing starts at 1 because argv[0] is not an argument,
  // and the loop below also moves optind by hand.
  optind = 1;
  while (optind < argc) {
    const char* a = argv[optind];
    // Everything after "--" is positional, even if it looks like an option.
    if (std::strcmp(a, "--") == 0) {
      for (++optind; optind < argc; ++optind) positional.push_back(argv[optind]);
      break;
    }
    double ignored;
    const char* why;
    // An argument that parses as a number is a bound even with a leading minus: "-1" and "-0x1p-3"
    // are taken here, while "-s" fails to parse and goes on to getopt_long. An option's separate
    // value never gets here, because getopt_long consumes it with the option.
    if (a[0] != '-' || parse_binary64(a, &ignored, &why)) {
      positional.push_back(a);
      ++optind;
      continue;
    }
    // The leading '+' stops getopt from reordering argv, which would upset the manual walk. The
    // ':' after it makes a missing value come back as ':' and not as '?', so it gets its own
    // message.
    const int c = getopt_long(argc, argv, "+:s:m:t:w:h", kLong, nullptr);
    if (c == -1) break;
    uint64_t v = 0;
    const char* why_bad = nullptr;
    switch (c) {
      case 's':
        if (!parse_unsigned(optarg, &request.seed)) return ulp_usage_error(std::string("--seed \"") + optarg + "\": not an unsigned integer");
        break;
      case 'm':
        // Written as !(max_ulp >= 0) so that NaN is refused along with negative values; a NaN
        // limit would make the later comparison false and never fail a run.
        if (!parse_binary64(optarg, &max_ulp, &why_bad) || !(max_ulp >= 0) || std::isinf(max_ulp))
          return ulp_usage_error(std::string("--max-ulp \"") + optarg + "\": not a finite number of ulps");
        limited = true;
        break;
      case 't':
        if (!parse_unsigned(optarg, &v) || v == 0 || v > 1024)
          return ulp_usage_error(std::string("--threads \"") + optarg + "\": not a count from 1 to 1024");
        request.threads = static_cast<unsigned>(v);
        break;
      case 'w':
        // Unlike the thread count, 0 is accepted here.
        if (!parse_unsigned(optarg, &v) || v > 1000)
          return ulp_usage_error(std::string("--worst \"") + optarg + "\": not a count from 0 to 1000");
        request.keep = static_cast<int>(v);
        break;
      case kBits: request.x.bits = true; break;
      case kYBits: request.y.bits = true; break;
      case kIntegerY: request.integer_y = true; break;
      case kCases: cases = optarg; break;
      case 'h': std::fputs(kUlpUsage, stdout); return 0;
      // getopt_long has already stepped past the option, so it is found at optind - 1.
      case ':': return ulp_usage_error(std::string(argv[optind - 1]) + " needs a value");
      default:
        return ulp_usage_error("unknown option " + (optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                                                : std::string(argv[optind - 1])));
    }
  }
  const vesk_verify::Exports e = vesk_verify::linked_exports();
  if (!cases.empty()) {
    if (!positional.empty()) return ulp_usage_error("--cases takes no function or range");
    // Only the limit is passed on; the seed, threads, worst count and range options have no effect
    // on a run over cases.
    return run_cases(e, cases, limited, max_ulp);
  }
  if (positional.empty()) return ulp_usage_error("no function given");
  request.fn = positional[0];
  // The number of arguments the function takes: 0 for pi, 1 or 2 for the others, negative for an
  // unknown name. It decides how many bounds are expected.
  const int arity = vesk_accuracy::arity(request.fn);
  if (arity < 0) {
    if (request.fn == "sincos") return ulp_usage_error("sincos gives the bits of sin and cos: measure those");
    return ulp_usage_error("unknown function \"" + request.fn + "\" (exp log pow sqrt sin cos atan abs floor mod pi)");
  }
  // Each argument needs a low and a high bound, and one more positional may follow as N. So pow
  // takes 4 or 5 values after its name, exp takes 2 or 3, and pi takes none or a count.
  const size_t bounds = 2 * static_cast<size_t>(arity);
  const size_t given = positional.size() - 1;
  if (given != bounds && given != bounds + 1) {
    return ulp_usage_error(request.fn + " takes " +
                           (arity == 0 ? std::string("no range")
                                       : arity == 1 ? std::string("LO HI [N]") : std::string("XLO XHI YLO YHI [N]")) +
                           ", got " + std::to_string(given) + " argument" + (given == 1 ? "" : "s"));
  }
  // Filled in the order x low, x high, y low, y high. Entries that aren't given stay 0, so the y
  // range of a one-argument function passes the order check below.
  double b[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < bounds; ++i) {
    const char* why = nullptr;
    if (!parse_binary64(positional[1 + i], &b[i], &why))
      return ulp_usage_error(std::string("bound \"") + positional[1 + i] + "\": " + why);
    // parse_binary64 accepts inf and nan, so they have to be refused here. A NaN bound would also
    // slip through the LO <= HI test, as every comparison with it is false.
    if (!std::isfinite(b[i])) return ulp_usage_error(std::string("bound \"") + positional[1 + i] + "\": not finite");
  }
  // Equal bounds are allowed and give a range of a single value.
  if (b[0] > b[1] || b[2] > b[3]) return ulp_usage_error("a range must have LO <= HI");
  if (given == bounds + 1 && !parse_count(positional[1 + bounds], &request.count))
    return ulp_usage_error(std::string("count \"") + positional[1 + bounds] + "\": not an integer from 1 to 2^53");
  request.x.lo = b[0];
  request.x.hi = b[1];
  request.y.lo = b[2];
  request.y.hi = b[3];
  // pi has no input to vary, so one measurement is enough. A count given for it is still checked
  // above and then replaced.
  if (arity == 0) request.count = 1;

  std::printf("%s", request.fn.c_str());
  if (arity >= 1)
    std::printf(", x in [%s, %s]%s", shown(request.x.lo).c_str(), shown(request.x.hi).c_str(),
                request.x.bits ? " over the binary64 values" : "");
  if (arity == 2)
    std::printf(", y in [%s, %s]%s%s", shown(request.y.lo).c_str(), shown(request.y.hi).c_str(),
                request.y.bits ? " over the binary64 values" : "", request.integer_y ? ", rounded to integers" : "");
  std::printf(": %" PRIu64 " input%s, seed %" PRIu64 ", against %s\n", request.count, request.count == 1 ? "" : "s",
              request.seed, vesk_accuracy::oracle_version().c_str());
  // Shows the heading before the measurement, which can take long with many inputs.
  std::fflush(stdout);

  const vesk_accuracy::Report r = vesk_accuracy::run(e, request);
  // The mean is taken over measured inputs only, and is printed as 0 when there are none, which
  // avoids dividing by zero. Skipped and snapped inputs are reported apart.
  std::printf("largest error %.3f ulp, mean %.4f ulp (%" PRIu64 " measured", up3(r.max_ulps),
              r.measured ? r.sum_ulps / static_cast<double>(r.measured) : 0.0, r.measured);
  if (r.skipped) std::printf(", %" PRIu64 " without a finite exact value or result skipped", r.skipped);
  if (r.snapped) std::printf(", %" PRIu64 " snapped to zero not counted", r.snapped);
  std::printf(")\n");
  if (!r.worst.empty()) std::printf("worst inputs:\n");
  for (const auto& p : r.worst) print_point(p, arity);
  // Uses the unrounded maximum, as run_cases does, so an error of exactly the limit passes even
  // though the printed figure is rounded up.
  if (limited && r.max_ulps > max_ulp) {
    std::fprintf(stderr, "vesk ulp: largest error %.6f ulp is above --max-ulp %g\n", r.max_ulps, max_ulp);
    return 1;
  }
  // Flushing here brings out a write error that buffering would hide, such as a full disk, so lost
  // output gives status 2 and not 0.
  return std::ferror(stdout) || std::fflush(stdout) != 0 ? 2 : 0;
}

}  // namespace vesk_tool

#endif
