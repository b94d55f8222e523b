// The accuracy table: the largest and the mean error of every math export
// against correctly rounded MPFR values, per domain, and the error at each
// input of the catalogue of hard inputs.
//
// Usage: vesk_accuracy [--count N] [--seed S] [--threads T] [--lib PATH]
//                      [--functions exp,log,...] [--cases FILE|DIR | --no-cases]
//
// A domain's inputs are its N draws and every input of the catalogue that
// falls in it, so that its largest error is never below a catalogue input's.
// The draws alone are what `vesk ulp` measures with the command printed
// beside them (same inputs, same figures, any thread count): input i depends
// on the seed and i alone.
#include <getopt.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "ulp.h"
#include "vesk_exports.h"

namespace {

using vesk_accuracy::Range;

constexpr double kMax = 1.7976931348623157e308;
// A bound shared by two domains belongs to both, because in_domain takes both ends as inclusive: a
// catalogue input of exactly kPio4 counts in "|x| < pi/4" and again in "pi/4 <= x < 1e5".
constexpr double kPio4 = 0.78539816339744828;

// One row of the domain table. The name is only printed, and may hold a raw '|' because cell()
// escapes it; y matters only where vesk_accuracy::arity(fn) is 2.
struct Domain {
  const char* fn;
  const char* name;
  Range x, y;
  bool integer_y = false;
};

Range value(double lo, double hi) { return {lo, hi, false}; }
// The flag set here reaches the draws through the request and the printed command as --bits or
// --y-bits. in_domain ignores it and looks at the two bounds alone.
Range binades(double lo, double hi) { return {lo, hi, true}; }

// Rows are measured and printed in this order. They need not cover every input: sin has no domain
// for x = -2 or between 1647099 and 2^21, so catalogue inputs there count only in the last pass
// over `hard` in main.
const std::vector<Domain>& domains() {
  static const std::vector<Domain> d = {
      {"exp", "[-745.13, -708.4]: subnormal results", value(-745.13, -708.4), {}},
      {"exp", "[-708.4, -1]", value(-708.4, -1), {}},
      {"exp", "[-1, 1]", value(-1, 1), {}},
      {"exp", "[1, 709.78]", value(1, 709.78), {}},
      {"log", "subnormals", binades(0x1p-1074, 0x0.fffffffffffffp-1022), {}},
      {"log", "[2^-1022, 0.5]", binades(0x1p-1022, 0.5), {}},
      {"log", "[0.5, 2]", value(0.5, 2), {}},
      {"log", "[2, 2^1024)", binades(2, kMax), {}},
      {"pow", "x in [0.5, 2], y in [-100, 100]", value(0.5, 2), value(-100, 100)},
      {"pow", "x in [2^-20, 2^20], y in [-50, 50]: normal results", binades(0x1p-20, 0x1p20), value(-50, 50)},
      {"pow", "x in [-2^10, -2^-10], integer y in [-100, 100]", binades(-0x1p10, -0x1p-10), value(-100, 100), true},
      {"pow", "x in [0.5, 0.51], y in [1053, 1074]: subnormal results", value(0.5, 0.51), value(1053, 1074)},
      {"sin", "|x| < pi/4", value(-kPio4, kPio4), {}},
      {"sin", "pi/4 <= x < 1e5", value(kPio4, 1e5), {}},
      {"sin", "1e5 <= x < 2^20 pi/2", value(1e5, 1647099), {}},
      {"sin", "2^21 <= x < 2^1024", binades(0x1p21, kMax), {}},
      {"cos", "|x| < pi/4", value(-kPio4, kPio4), {}},
      {"cos", "pi/4 <= x < 1e5", value(kPio4, 1e5), {}},
      {"cos", "1e5 <= x < 2^20 pi/2", value(1e5, 1647099), {}},
      {"cos", "2^21 <= x < 2^1024", binades(0x1p21, kMax), {}},
      {"atan", "|x| < 0.4375", value(-0.4375, 0.4375), {}},
      {"atan", "0.4375 <= x < 2.4375", value(0.4375, 2.4375), {}},
      {"atan", "2.4375 <= x < 2^66", binades(2.4375, 0x1p66), {}},
      {"sqrt", "(0, 2^1024)", binades(0x1p-1074, kMax), {}},
      {"floor", "|x| <= 2^53", binades(-0x1p53, 0x1p53), {}},
      {"abs", "all finite", binades(-kMax, kMax), {}},
      {"mod", "same signs: x in [2^-20, 2^60], y in [2^-20, 2^20]", binades(0x1p-20, 0x1p60), binades(0x1p-20, 0x1p20)},
      {"mod", "opposite signs: x in [-2^60, -2^-20], y in [2^-20, 2^20]", binades(-0x1p60, -0x1p-20),
       binades(0x1p-20, 0x1p20)},
      {"mod", "opposite signs, |x| < |y|: x in [-2^-21, -2^-80], y in [2^-20, 2^20] (x + y rounded)",
       binades(-0x1p-21, -0x1p-80), binades(0x1p-20, 0x1p20)},
      {"pi", "the constant", {}, {}},
  };
  return d;
}

// The shorter of the shortest decimal and the hex float: both read back exactly.
std::string number(double v) {
  // to_chars writes no terminator, so each call stores one at the returned end. The longest forms
  // take about 24 characters, which leaves room for it in 40.
  char dec[40], hex[40];
  *std::to_chars(dec, dec + sizeof dec, v).ptr = '\0';
  // to_chars gives hex digits without "0x", so the sign and prefix are placed by hand and the
  // magnitude is converted after them. Negative zero gets no sign here, but its decimal "-0" is
  // shorter than "0x0p+0" and is the one returned.
  hex[0] = v < 0 ? '-' : '\0';
  char* h = hex + (v < 0 ? 1 : 0);
  h[0] = '0';
  h[1] = 'x';
  *std::to_chars(h + 2, hex + sizeof hex, std::fabs(v), std::chars_format::hex).ptr = '\0';
  // A tie goes to the decimal: 2^20 is "1048576" or "0x1p+20", seven characters each, and prints
  // as 1048576. 2^-20 prints as 0x1p-20, since its decimal is far longer.
  return std::strlen(hex) < std::strlen(dec) ? hex : dec;
}

// Must spell out everything in the request that decides the draws (ranges, count, seed and flags),
// or the printed command would not reproduce them. The thread count is left out because it does
// not change the figures.
std::string command(const Domain& d, uint64_t count, uint64_t seed) {
  std::string c = std::string("vesk ulp ") + d.fn;
  if (std::string(d.fn) == "pi") return c;
  c += " " + number(d.x.lo) + " " + number(d.x.hi);
  if (vesk_accuracy::arity(d.fn) == 2) c += " " + number(d.y.lo) + " " + number(d.y.hi);
  c += " " + std::to_string(count) + " --seed " + std::to_string(seed);
  if (d.x.bits) c += " --bits";
  if (d.y.bits) c += " --y-bits";
  if (d.integer_y) c += " --integer-y";
  return c;
}

std::string bits(double v) {
  char b[24];
  std::snprintf(b, sizeof b, "0x%016" PRIX64, std::bit_cast<uint64_t>(v));
  return b;
}

// "0x...", or "0x..., 0x..." for a function of two arguments.
std::string input_bits(const std::string& fn, double x, double y) {
  return vesk_accuracy::arity(fn) == 2 ? bits(x) + ", " + bits(y) : bits(x);
}

// Whether (x, y) is one of the inputs the domain draws from.
bool within(const Range& r, double v) { return r.lo <= v && v <= r.hi; }
// Both ends are inclusive even where a domain's name says "<", and a NaN fails the comparisons, so
// it is in no domain. With integer_y, y = 3 passes and y = 3.5 does not, as it rounds to 4.
bool in_domain(const Domain& d, double x, double y) {
  if (!within(d.x, x)) return false;
  return vesk_accuracy::arity(d.fn) < 2 || (within(d.y, y) && (!d.integer_y || y == std::round(y)));
}

// A catalogue input and its error.
struct Measured {
  // The case holds its arguments as bit patterns, the point as doubles, hence the bit_cast on c.x
  // and c.y but not on p.x and p.y.
  vesk_accuracy::Case c;
  vesk_accuracy::Point p;
  bool ok;  // false: snapped to zero, or no finite exact value or result
};

// The domain table's header: the largest error of a domain is over its draws
// and the catalogue's inputs in it; the command reproduces the draws alone.
constexpr const char kDomainHeader[] =
    "| function | domain | inputs | max ulp | worst input | draws: max ulp | draws: mean ulp | "
    "catalogue inputs: max ulp | command of the draws |";

// Rounded up to three decimals, so the figure shown is never below the one
// measured.
double up3(double u) { return std::max(0.0, std::ceil(u * 1000.0 - 1e-9) / 1000.0); }
std::string figure(double u) {
  char b[24];
  std::snprintf(b, sizeof b, "%.3f", up3(u));
  return b;
}

// A cell of a Markdown table.
std::string cell(std::string s) {
  // The step of 2 passes the inserted backslash and the bar behind it. A smaller step would find
  // the same bar again and never end. "|x|" becomes "\|x\|".
  for (size_t i = 0; (i = s.find('|', i)) != std::string::npos; i += 2) s.insert(i, "\\");
  return s;
}

// Returns the exit status so that main can report and leave in one statement. The message goes to
// stderr and keeps the tables on stdout free of it.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "vesk_accuracy: %s (vesk_accuracy --help shows the usage)\n", what.c_str());
  return 2;
}

// The default count and seed are repeated here as text; change them together with the initial
// values in main.
constexpr const char kUsage[] =
    "usage: vesk_accuracy [--count N] [--seed S] [--threads T] [--lib PATH]\n"
    "                     [--functions exp,log,...] [--cases FILE|DIR | --no-cases]\n"
    "\n"
    "The largest and mean error in ulps of every math export against MPFR, per\n"
    "domain: over N inputs drawn (default 10000000, seed S, default 20261222)\n"
    "and every input of the catalogue of hard inputs in the domain (a file or\n"
    "the directory of them, default the source tree's verify/catalogue; with\n"
    "--no-cases the draws alone).  Then the error at each worst case for\n"
    "accuracy of the catalogue (each input of FILE) and the largest error found\n"
    "per function, over the domains and every catalogue input.  The figures do\n"
    "not depend on the thread count (default: one per processor).  --lib\n"
    "measures another build's libvesk.so.\n";

// Decimal only; *out is written only on success. An empty string would read as 0, and strtoull
// accepts "-1" and wraps it to 2^64 - 1, so both are refused before the call.
bool parse_unsigned(const char* s, uint64_t* out) {
  if (*s == '\0' || *s == '-') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old value would make a
  // good number look out of range.
  errno = 0;
  const unsigned long long v = std::strtoull(s, &end, 10);
  if (*end != '\0' || errno != 0) return false;
  *out = v;
  return true;
}

}  // namespace

// Measures the catalogue once, then prints the domain table, the listed hard inputs and the
// largest error per function. The status is 2 for a bad option, a failed load or read, or a failed
// final flush; a large error does not change it.
int main(int argc, char** argv) {
  uint64_t count = 10000000, seed = 20261222;
  // hardware_concurrency may return 0 when the number is unknown.
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::string lib = vesk_verify::default_library_path();
  // An empty `cases` stands for no catalogue throughout main. `group` narrows only the listing of
  // hard inputs, not the inputs that count towards the domains.
  std::string cases = vesk_catalogue::directory(), group = "worst cases for accuracy";
  std::vector<std::string> only;
  // Above every character value, so this long-only option cannot collide with a short option's
  // letter in the switch.
  enum { kNoCases = 256 };
  static const option kLong[] = {
      {"count", required_argument, nullptr, 'n'}, {"seed", required_argument, nullptr, 's'},
      {"threads", required_argument, nullptr, 't'}, {"lib", required_argument, nullptr, 'l'},
      {"functions", required_argument, nullptr, 'f'}, {"cases", required_argument, nullptr, 'c'},
      {"no-cases", no_argument, nullptr, kNoCases}, {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  // With opterr at 0 and the leading ':' in the option string, getopt prints nothing itself and
  // returns ':' for a missing value, which lets usage_error word both failures.
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":n:s:t:l:f:c:h", kLong, nullptr)) != -1;) {
    uint64_t v = 0;
    switch (c) {
      case 'n':
        if (!parse_unsigned(optarg, &v) || v == 0) return usage_error(std::string("--count \"") + optarg + "\": not a positive integer");
        count = v;
        break;
      case 's':
        if (!parse_unsigned(optarg, &v)) return usage_error(std::string("--seed \"") + optarg + "\": not an unsigned integer");
        seed = v;
        break;
      case 't':
        // The limit is checked on the 64-bit value, before the cast: 2^32 + 1 would otherwise
        // narrow to 1 and pass.
        if (!parse_unsigned(optarg, &v) || v == 0 || v > 1024)
          return usage_error(std::string("--threads \"") + optarg + "\": not a count from 1 to 1024");
        threads = static_cast<unsigned>(v);
        break;
      case 'l': lib = optarg; break;
      case 'f':
        // Without the min, a last item with no comma would give npos, npos + 1 would wrap to 0,
        // and erase would remove nothing, for ever. For "exp,log" the first pass leaves "log"; the
        // second has comma = 3, the size, and erase(0, 4) empties the list.
        for (std::string list = optarg; !list.empty();) {
          const size_t comma = std::min(list.find(','), list.size());
          const std::string fn = list.substr(0, comma);
          if (vesk_accuracy::arity(fn) < 0) return usage_error("unknown function \"" + fn + "\"");
          only.push_back(fn);
          list.erase(0, comma + 1);
        }
        break;
      case 'c':
        cases = optarg;
        // A path given by the user is listed whole, not just its worst cases for accuracy.
        group.clear();
        break;
      case kNoCases: cases.clear(); break;
      case 'h': std::fputs(kUsage, stdout); return 0;
      case ':': return usage_error(std::string(argv[optind - 1]) + " needs a value");
      default: return usage_error(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  // getopt_long moves operands behind the options, so whatever remains at optind was not an option
  // or its value.
  if (optind != argc) return usage_error(std::string("unexpected argument \"") + argv[optind] + "\"");
  // An empty `only` means every function, which is also what an empty --functions list amounts to.
  auto chosen = [&](const std::string& fn) {
    return only.empty() || std::find(only.begin(), only.end(), fn) != only.end();
  };
  std::string err;
  vesk_verify::Exports e;
  if (!vesk_verify::load_exports(lib, &e, &err)) {
    std::fprintf(stderr, "vesk_accuracy: cannot load %s: %s\n", lib.c_str(), err.c_str());
    return 2;
  }
  // `catalogue` holds the cases to list one by one, `inputs` those that compete for each domain's
  // maximum. Both stay empty with --no-cases, as the first test then skips both reads.
  std::vector<vesk_accuracy::Case> catalogue, inputs;
  if (!cases.empty() && (!vesk_accuracy::read_cases(cases, group, &catalogue, &err) ||
                         !vesk_accuracy::catalogue_inputs(cases, &inputs, &err))) {
    std::fprintf(stderr, "vesk_accuracy: %s\n", err.c_str());
    return 2;
  }
  // Every catalogue input of the functions chosen, measured once.
  std::vector<Measured> hard;
  // Inputs that could not be measured are kept with ok false, so that the domain rows can report
  // how many there were.
  for (const auto& c : inputs) {
    if (!chosen(c.fn)) continue;
    Measured m{c, {}, false};
    m.ok = vesk_accuracy::measure(e, c.fn, std::bit_cast<double>(c.x), std::bit_cast<double>(c.y), &m.p);
    hard.push_back(m);
  }
  std::printf("library: %s\nseed %" PRIu64 ", %" PRIu64 " inputs drawn per domain, and %zu of %s, against %s\n\n",
              lib.c_str(), seed, count, hard.size(), cases.empty() ? "no catalogue" : cases.c_str(),
              vesk_accuracy::oracle_version().c_str());
  std::printf("%s\n|---|---|---|---|---|---|---|---|---|\n", kDomainHeader);
  std::fflush(stdout);
  // An empty "where" marks a function with no entry yet; operator[] creates it as {0.0, ""}.
  std::map<std::string, std::pair<double, std::string>> largest;  // per function: error, where
  for (const Domain& d : domains()) {
    if (!chosen(d.fn)) continue;
    vesk_accuracy::Request request;
    request.fn = d.fn;
    request.x = d.x;
    request.y = d.y;
    request.integer_y = d.integer_y;
    request.count = count;
    request.seed = seed;
    request.threads = threads;
    request.keep = 1;
    const vesk_accuracy::Report r = vesk_accuracy::run(e, request);
    // max_ulps starts from the draws and may be raised by the catalogue below; r.max_ulps stays as
    // it is for the draws' own column.
    double max_ulps = r.max_ulps, listed_max = -1;
    std::string worst = r.worst.empty() ? "" : input_bits(d.fn, r.worst[0].x, r.worst[0].y);
    uint64_t listed = 0, unmeasured = 0;
    for (const Measured& m : hard) {
      if (m.c.fn != d.fn || !in_domain(d, std::bit_cast<double>(m.c.x), std::bit_cast<double>(m.c.y))) continue;
      if (!m.ok) {
        ++unmeasured;
        continue;
      }
      ++listed;
      listed_max = std::max(listed_max, m.p.ulps);
      // On a tie the drawn input stays. When the draws kept no worst input, the first listed one
      // is taken even if its error is 0, so the row still names an input.
      if (m.p.ulps > max_ulps || worst.empty()) {
        max_ulps = m.p.ulps;
        worst = input_bits(d.fn, m.p.x, m.p.y);
      }
    }
    if (vesk_accuracy::arity(d.fn) == 0) worst.clear();
    const bool listing = !cases.empty() && vesk_accuracy::arity(d.fn) > 0;
    std::string drawn = std::to_string(r.measured) + (listing ? " drawn" : "");
    if (r.skipped) drawn += " (" + std::to_string(r.skipped) + " without a finite exact value or result skipped)";
    if (r.snapped) drawn += " (" + std::to_string(r.snapped) + " snapped to zero, not counted)";
    if (listing) drawn += " + " + std::to_string(listed) + " of the catalogue";
    if (unmeasured) drawn += " (" + std::to_string(unmeasured) + " more snapped or without a finite value)";
    // The maxima are rounded up by up3, the mean is rounded normally. With nothing measured the
    // mean prints as 0 rather than dividing by zero.
    std::printf("| %s | %s | %s | %.3f | %s | %.3f | %.4f | %s | `%s` |\n", d.fn, cell(d.name).c_str(), drawn.c_str(),
                up3(max_ulps), worst.c_str(), up3(r.max_ulps),
                r.measured ? r.sum_ulps / static_cast<double>(r.measured) : 0.0,
                listed ? figure(listed_max).c_str() : "none", command(d, count, seed).c_str());
    std::fflush(stdout);
    // The test for an empty place lets a function with no error at all still record its first
    // domain. The name is escaped here because the last table prints the text as stored.
    auto& l = largest[d.fn];
    if (max_ulps > l.first || l.second.empty())
      l = {max_ulps, cell(std::string("domain ") + d.name) + (worst.empty() ? "" : ", at " + worst)};
  }

  if (!catalogue.empty()) {
    std::printf("\nhard inputs of %s%s:\n\n| function | input | result | correctly rounded | ulp | note |\n|---|---|---|---|---|---|\n",
                cases.c_str(), group.empty() ? "" : (" (" + group + ")").c_str());
    for (const auto& c : catalogue) {
      if (!chosen(c.fn)) continue;
      vesk_accuracy::Point p;
      bool snapped = false;
      const double x = std::bit_cast<double>(c.x), y = std::bit_cast<double>(c.y);
      const std::string input = input_bits(c.fn, x, y);
      // Measured again rather than looked up in `hard`, which does not record whether a failure
      // was a snap to zero; the note column needs that.
      if (!vesk_accuracy::measure(e, c.fn, x, y, &p, &snapped)) {
        std::printf("| %s | %s | %s | | %s | %s |\n", c.fn.c_str(), input.c_str(), bits(p.result).c_str(),
                    snapped ? "snapped" : "not measured", c.comment.c_str());
        continue;
      }
      // Rounded to nearest at six decimals, unlike the domain table: an error of 0.5001 shows as
      // 0.500100 here and as 0.501 there.
      std::printf("| %s | %s | %s | %s | %.6f | %s |\n", c.fn.c_str(), input.c_str(), bits(p.result).c_str(),
                  bits(p.nearest).c_str(), p.ulps, c.comment.c_str());
    }
  }
  // Over the catalogue's inputs in no domain as well.
  for (const Measured& m : hard) {
    // An input that lies in a domain is already covered by that domain's maximum and cannot exceed
    // it, so only inputs in no domain can replace the entry.
    auto& l = largest[m.c.fn];
    if (m.ok && m.p.ulps > l.first) l = {m.p.ulps, "hard input " + input_bits(m.c.fn, m.p.x, m.p.y)};
  }

  std::printf("\nlargest error found per function:\n\n| function | max ulp | where |\n|---|---|---|\n");
  // Follows the order of kFunctions, not the map's alphabetical one. find adds no entry, so
  // functions left out by --functions get no row.
  for (const char* fn : vesk_accuracy::kFunctions) {
    const auto it = largest.find(fn);
    if (it != largest.end()) std::printf("| %s | %.3f | %s |\n", fn, up3(it->second.first), it->second.second.c_str());
  }
  // Output still buffered may fail only now, for instance on a full disk; the status then says
  // that the tables are incomplete.
  return std::fflush(stdout) == 0 ? 0 : 2;
}
