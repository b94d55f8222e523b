// vesk selftest.  The input set of a function is the catalogue of hard inputs
// built into the tool (its shared values and the function's own files), then
// kDraws seeded random bit patterns and kDraws seeded draws from the
// function's range.  Its digest (verify/digest.h) runs over every input's
// bits and then its results' bits, input by input: x, y (two arguments),
// result, cosine (sincos).  pi has no input and one result.
//
// The scalar exports are called through the tool's own linkage to
// libvesk.so.1.  libvesk-array.so.1 (a package of its own) is loaded at run
// time as the dynamic loader finds it for the tool (LD_LIBRARY_PATH, the
// tool's RUNPATH, the system's directories); without it only the scalar
// exports are checked.
// Each array level runs in a child process of its own (fork, then
// VESK_ARRAY_LEVEL set before the child's first array call), and must give
// the scalar exports' recorded digests.
#include "selftest.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "array/environment.h"
#include "array_levels.h"
#include "catalogue.h"
#include "digest.h"
#include "selftest_data.h"
#include "vesk.h"

#ifndef VESK_VERSION
#define VESK_VERSION "unknown"
#endif
#ifndef VESK_VERSION_MAJOR
#define VESK_VERSION_MAJOR "unknown"
#endif

namespace vesk_tool {
namespace {

constexpr size_t kDraws = 50000;               // random bit patterns, and as many range draws
constexpr uint64_t kSeed = 0x7E57'2027'0102;   // with the function's name mixed in
constexpr uint64_t kSign = 0x8000000000000000;

uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

// A draw from [0, 2^e) or (-2^e, 2^e), made exactly: a 53-bit integer and a
// power of two, so the inputs do not depend on the rounding mode or on
// FTZ/DAZ.
struct Range {
  bool signed_range;
  int e;
};

uint64_t draw(uint64_t& s, Range r) {
  const uint64_t u = splitmix(s);
  const int64_t m = static_cast<int64_t>(u >> 11);  // [0, 2^53)
  const double scale = std::bit_cast<double>(static_cast<uint64_t>(1023 + r.e - 53) << 52);
  const double v = static_cast<double>(m) * scale;
  const uint64_t b = std::bit_cast<uint64_t>(v);
  return r.signed_range && (u & 1) != 0 ? b ^ kSign : b;
}

enum class Kind { kPi, kOne, kTwo, kSinCos };

struct Case {
  const char* name;         // as the tool names it
  const char* array_name;   // the array export, null for pi
  Kind kind;
  const char* files[3];     // the catalogue files besides "shared"
  Range x, y;
  double (*one)(double);
  double (*two)(double, double);
};

constexpr Case kCases[] = {
    {"pi", nullptr, Kind::kPi, {}, {}, {}, nullptr, nullptr},
    {"exp", "vesk_array_Exp", Kind::kOne, {"exp"}, {true, 10}, {}, vesk_scalar_Exp, nullptr},
    {"log", "vesk_array_Log", Kind::kOne, {"log"}, {false, 2}, {}, vesk_scalar_Log, nullptr},
    {"pow", "vesk_array_Power", Kind::kTwo, {"pow"}, {false, 2}, {true, 6}, nullptr, vesk_scalar_Power},
    {"sqrt", "vesk_array_Sqrt", Kind::kOne, {"sqrt"}, {false, 8}, {}, vesk_scalar_Sqrt, nullptr},
    {"sin", "vesk_array_Sin", Kind::kOne, {"sin"}, {true, 8}, {}, vesk_scalar_Sin, nullptr},
    {"cos", "vesk_array_Cos", Kind::kOne, {"cos"}, {true, 8}, {}, vesk_scalar_Cos, nullptr},
    {"sincos", "vesk_array_SinCos", Kind::kSinCos, {"sin", "cos"}, {true, 8}, {}, nullptr, nullptr},
    {"atan", "vesk_array_Atan", Kind::kOne, {"atan"}, {true, 5}, {}, vesk_scalar_Atan, nullptr},
    {"abs", "vesk_array_Abs", Kind::kOne, {}, {true, 0}, {}, vesk_scalar_Abs, nullptr},
    {"floor", "vesk_array_Floor", Kind::kOne, {"floor"}, {true, 20}, {}, vesk_scalar_Floor, nullptr},
    {"mod", "vesk_array_Mod", Kind::kTwo, {"mod"}, {true, 12}, {true, 4}, nullptr, vesk_scalar_Mod},
};
constexpr size_t kCaseCount = sizeof kCases / sizeof kCases[0];

struct Inputs {
  std::vector<uint64_t> x, y;  // y: two-argument functions only
};

const vesk_catalogue::Catalogue& catalogue(const char* name) {
  static std::vector<vesk_catalogue::Catalogue> parsed(kCatalogueFileCount);
  for (size_t i = 0; i < kCatalogueFileCount; ++i) {
    if (std::strcmp(kCatalogueFiles[i].name, name) != 0) continue;
    if (parsed[i].path.empty()) {
      std::string error;
      const std::string path = std::string("verify/catalogue/") + name + ".txt";
      if (!vesk_catalogue::parse(std::string(kCatalogueFiles[i].text, kCatalogueFiles[i].size), path, &parsed[i],
                                 &error)) {
        std::fprintf(stderr, "vesk selftest: the built-in catalogue: %s\n", error.c_str());
        std::exit(2);
      }
    }
    return parsed[i];
  }
  std::fprintf(stderr, "vesk selftest: the built-in catalogue has no file %s.txt\n", name);
  std::exit(2);
}

Inputs make_inputs(const Case& c) {
  Inputs in;
  if (c.kind == Kind::kPi) return in;
  const bool two = c.kind == Kind::kTwo;
  const auto add = [&](uint64_t x, uint64_t y) {
    in.x.push_back(x);
    if (two) in.y.push_back(y);
  };
  std::vector<const char*> names = {"shared"};
  for (const char* f : c.files)
    if (f != nullptr) names.push_back(f);
  if (!two) {
    // every single value of the files, with both signs
    for (const char* name : names)
      for (const auto& g : catalogue(name).groups)
        for (const auto& e : g.entries)
          if (e.arguments == 1) {
            add(e.x, 0);
            add(e.x ^ kSign, 0);
          }
  } else {
    // every pair of special values; the file's pairs; its single values
    // (thresholds of x or of y) against every special value on either side
    std::vector<uint64_t> special;
    for (const auto& g : catalogue("shared").groups)
      for (const auto& e : g.entries) {
        special.push_back(e.x);
        special.push_back(e.x ^ kSign);
      }
    for (uint64_t a : special)
      for (uint64_t b : special) add(a, b);
    for (size_t i = 1; i < names.size(); ++i)
      for (const auto& g : catalogue(names[i]).groups)
        for (const auto& e : g.entries) {
          if (e.arguments == 2) {
            add(e.x, e.y);
            continue;
          }
          for (uint64_t s : special) {
            add(s, e.x);
            add(e.x, s);
          }
        }
  }
  uint64_t seed = kSeed;
  for (const char* p = c.name; *p != '\0'; ++p) seed = vesk_verify::digest_word(seed, static_cast<unsigned char>(*p));
  for (size_t i = 0; i < kDraws; ++i) {
    const uint64_t x = splitmix(seed);
    add(x, two ? splitmix(seed) : 0);
  }
  for (size_t i = 0; i < kDraws; ++i) {
    const uint64_t x = draw(seed, c.x);
    add(x, two ? draw(seed, c.y) : 0);
  }
  return in;
}

double val(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

// The digest of the inputs and results r (two a input for sincos).
uint64_t digest(const Case& c, const Inputs& in, const std::vector<double>& r, const std::vector<double>& r2) {
  uint64_t h = vesk_verify::kDigestStart;
  if (c.kind == Kind::kPi) return vesk_verify::digest_word(h, bits(r[0]));
  for (size_t i = 0; i < in.x.size(); ++i) {
    h = vesk_verify::digest_word(h, in.x[i]);
    if (c.kind == Kind::kTwo) h = vesk_verify::digest_word(h, in.y[i]);
    h = vesk_verify::digest_word(h, bits(r[i]));
    if (c.kind == Kind::kSinCos) h = vesk_verify::digest_word(h, bits(r2[i]));
  }
  return h;
}

// The scalar exports' digest.
uint64_t scalar_digest(const Case& c, const Inputs& in) {
  const size_t n = in.x.size();
  std::vector<double> r(c.kind == Kind::kPi ? 1 : n), r2(c.kind == Kind::kSinCos ? n : 0);
  switch (c.kind) {
    case Kind::kPi: r[0] = vesk_scalar_getPi(); break;
    case Kind::kOne:
      for (size_t i = 0; i < n; ++i) r[i] = c.one(val(in.x[i]));
      break;
    case Kind::kTwo:
      for (size_t i = 0; i < n; ++i) r[i] = c.two(val(in.x[i]), val(in.y[i]));
      break;
    case Kind::kSinCos:
      for (size_t i = 0; i < n; ++i) vesk_scalar_SinCos(val(in.x[i]), &r[i], &r2[i]);
      break;
  }
  return digest(c, in, r, r2);
}

using ArrayOne = void (*)(const double*, double*, size_t);
using ArrayTwo = void (*)(const double*, const double*, double*, size_t);
using ArrayPair = void (*)(const double*, double*, double*, size_t);

// The array export's digest; false when the library lacks the export.
bool array_digest(void* library, const Case& c, const Inputs& in, uint64_t* out) {
  void* f = dlsym(library, c.array_name);
  if (f == nullptr) return false;
  const size_t n = in.x.size();
  std::vector<double> x(n), y(in.y.size()), r(n), r2(c.kind == Kind::kSinCos ? n : 0);
  for (size_t i = 0; i < n; ++i) x[i] = val(in.x[i]);
  for (size_t i = 0; i < y.size(); ++i) y[i] = val(in.y[i]);
  switch (c.kind) {
    case Kind::kOne: reinterpret_cast<ArrayOne>(f)(x.data(), r.data(), n); break;
    case Kind::kTwo: reinterpret_cast<ArrayTwo>(f)(x.data(), y.data(), r.data(), n); break;
    case Kind::kSinCos: reinterpret_cast<ArrayPair>(f)(x.data(), r.data(), r2.data(), n); break;
    case Kind::kPi: return false;
  }
  *out = digest(c, in, r, r2);
  return true;
}

// What a level's child process sends back.
struct LevelReport {
  char level_in_use[32];           // from vesk_array_Level when the library has it, else empty
  uint8_t present[kCaseCount];     // whether the library has the export
  uint64_t digest[kCaseCount];
};

bool write_all(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t w = write(fd, c, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    c += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Runs one level in a child process; false with *why on a failed run.
bool run_level(void* library, const char* level, const std::vector<Inputs>& inputs, LevelReport* report,
               std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    *why = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    *why = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    setenv("VESK_ARRAY_LEVEL", level, 1);
    LevelReport r{};
    for (size_t k = 0; k < kCaseCount; ++k)
      if (kCases[k].array_name != nullptr) r.present[k] = array_digest(library, kCases[k], inputs[k], &r.digest[k]);
    // after the first call, so that the level is the one the calls ran
    using LevelName = const char* (*)();
    if (auto name = reinterpret_cast<LevelName>(dlsym(library, "vesk_array_Level")))
      std::snprintf(r.level_in_use, sizeof r.level_in_use, "%s", name());
    _exit(write_all(fds[1], &r, sizeof r) ? 0 : 3);
  }
  close(fds[1]);
  size_t got = 0;
  char* p = reinterpret_cast<char*>(report);
  while (got < sizeof *report) {
    const ssize_t n = read(fds[0], p + got, sizeof *report - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    *why = std::string("the process of the level died of signal ") + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != sizeof *report) {
    *why = "the process of the level failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return false;
  }
  return true;
}

// The floating-point environment, as the tool runs in it.
std::string environment_text() {
  const auto control = vesk::array::environment::read();
  char buf[160];
#if defined(__x86_64__)
  static const char* const kRounding[] = {"to nearest", "down", "up", "toward zero"};
  std::snprintf(buf, sizeof buf, "MXCSR 0x%04X: rounding %s, FTZ %s, DAZ %s, exceptions %s%s",
                static_cast<unsigned>(control), kRounding[(control >> 13) & 3], (control & 0x8000) ? "on" : "off",
                (control & 0x40) ? "on" : "off", (control & 0x1F80) == 0x1F80 ? "masked" : "not all masked",
                vesk::array::environment::is_default(control) ? " (the default)" : " (NOT the default)");
#else
  static const char* const kRounding[] = {"to nearest", "up", "down", "toward zero"};
  std::snprintf(buf, sizeof buf, "FPCR 0x%08llX: rounding %s, FZ %s, DN %s, AH %s%s",
                static_cast<unsigned long long>(control), kRounding[(control >> 22) & 3],
                (control >> 24) & 1 ? "on" : "off", (control >> 25) & 1 ? "on" : "off", (control >> 1) & 1 ? "on" : "off",
                vesk::array::environment::is_default(control) ? " (the default)" : " (NOT the default)");
#endif
  return buf;
}

std::string library_of(void* address) {
  Dl_info info;
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "(not known)";
  char* real = realpath(info.dli_fname, nullptr);
  std::string r = real != nullptr ? real : info.dli_fname;
  std::free(real);
  return r;
}

// libvesk-array.so.1 as the dynamic loader would find it for the tool: the
// directories of LD_LIBRARY_PATH and of the tool's RUNPATH in the loader's
// order (dlinfo), then the loader's cache and system directories.  (A plain
// dlopen by soname would search the RUNPATH of its caller, which is not the
// tool when a sanitizer's runtime intercepts dlopen.)  Null with *error on
// failure, and *absent when there is no such library anywhere.
void* open_array_library(std::string* error, bool* absent) {
  constexpr const char* kSoname = "libvesk-array.so.1";
  *absent = false;
  if (void* self = dlopen(nullptr, RTLD_LAZY)) {
    Dl_serinfo size;
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
      std::vector<max_align_t> storage(size.dls_size / sizeof(max_align_t) + 1);
      Dl_serinfo* info = reinterpret_cast<Dl_serinfo*>(storage.data());
      *info = size;
      if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
        for (unsigned i = 0; i < info->dls_cnt && (info->dls_serpath[i].dls_flags & LA_SER_DEFAULT) == 0; ++i) {
          const std::string path = std::string(info->dls_serpath[i].dls_name) + "/" + kSoname;
          if (access(path.c_str(), F_OK) != 0) continue;
          if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
          *error = dlerror();
          return nullptr;
        }
    }
  }
  if (void* library = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL)) return library;
  *error = dlerror();
  *absent = error->find("No such file") != std::string::npos;
  return nullptr;
}

struct Recorded {
  bool known[kCaseCount] = {};
  uint64_t digest[kCaseCount] = {};
};

// The recorded digests: lines of "NAME DIGEST" (16 hex digits); # comments.
bool parse_recorded(const EmbeddedFile& file, Recorded* r, std::string* error) {
  if (file.text == nullptr) {
    *error = std::string("no digests are recorded for vesk ") + VESK_VERSION_MAJOR + ": " + file.name +
             " was not there when the tool was built (vesk selftest --print-digests writes it)";
    return false;
  }
  const std::string text(file.text, file.size);
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    char name[32], hex[32], extra[2];
    const int words = std::sscanf(line.c_str(), "%31s %31s %1s", name, hex, extra);
    if (words <= 0) continue;
    size_t k = 0;
    while (k < kCaseCount && std::strcmp(kCases[k].name, name) != 0) ++k;
    const bool digits = words == 2 && std::strlen(hex) == 16 && std::strspn(hex, "0123456789abcdefABCDEF") == 16;
    if (!digits || k == kCaseCount || r->known[k]) {
      *error = std::string(file.name) + ":" + std::to_string(number) +
               ": expected \"FUNCTION DIGEST\", a function of vesk selftest once, 16 hex digits";
      return false;
    }
    r->known[k] = true;
    r->digest[k] = std::strtoull(hex, nullptr, 16);
  }
  return true;
}

constexpr const char kUsage[] =
    "usage: vesk selftest [--print-digests | --print-inputs FUNCTION]\n"
    "\n"
    "Runs the installed libvesk.so.1 and, where the dynamic loader finds it,\n"
    "libvesk-array.so.1 at every array level this machine has, over a fixed\n"
    "input set (the catalogue of hard inputs and seeded draws), and compares\n"
    "one digest per function and level with the digests recorded for this\n"
    "major version.  --print-digests writes the scalar exports' digests in the\n"
    "recorded file's form (and fails if an array level disagrees with them);\n"
    "--print-inputs writes a function's inputs in order, one line each: x, or\n"
    "x and y, as bit patterns (0x and 16 hex digits).\n"
    "\n"
    "Exit status: 0 every digest as recorded, 1 some digest differs or a level\n"
    "could not be run, 2 usage error or no recorded digests.  See vesk(1).\n";

// Writes one function's input set, one input a line.
int print_inputs(const char* name) {
  for (const Case& c : kCases) {
    if (std::strcmp(c.name, name) != 0) continue;
    const Inputs in = make_inputs(c);
    for (size_t i = 0; i < in.x.size(); ++i) {
      if (c.kind == Kind::kTwo) std::printf("0x%016" PRIX64 " 0x%016" PRIX64 "\n", in.x[i], in.y[i]);
      else std::printf("0x%016" PRIX64 "\n", in.x[i]);
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  std::fprintf(stderr, "vesk selftest: --print-inputs: unknown function %s (vesk --list shows them)\n", name);
  return 2;
}

}  // namespace

int run_selftest(int argc, char** argv) {
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--print-digests") == 0) {
      print = true;
    } else if (std::strcmp(argv[i], "--print-inputs") == 0) {
      if (argc != 3) {
        std::fprintf(stderr, "vesk selftest: --print-inputs takes one FUNCTION, and no other argument\n");
        return 2;
      }
      return print_inputs(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "vesk selftest: unknown argument %s (vesk selftest --help shows the usage)\n", argv[i]);
      return 2;
    }
  }
  Recorded recorded;
  std::string error;
  if (!print && !parse_recorded(kRecordedDigests, &recorded, &error)) {
    std::fprintf(stderr, "vesk selftest: %s\n", error.c_str());
    return 2;
  }

  std::vector<Inputs> inputs;
  uint64_t scalar[kCaseCount];
  for (size_t k = 0; k < kCaseCount; ++k) {
    inputs.push_back(make_inputs(kCases[k]));
    scalar[k] = scalar_digest(kCases[k], inputs[k]);
  }

  std::string array_error;
  bool array_absent = false;
  void* array = open_array_library(&array_error, &array_absent);
  const std::vector<const char*> levels = vesk_verify::machine_array_levels();

  // Each level's digests; a level that could not be run has a reason.
  std::vector<LevelReport> reports(levels.size());
  std::vector<std::string> failed(levels.size());
  if (array != nullptr)
    for (size_t l = 0; l < levels.size(); ++l)
      if (!run_level(array, levels[l], inputs, &reports[l], &failed[l]) && failed[l].empty()) failed[l] = "failed";

  if (print) {
    std::printf("# The digests of vesk %s's exports over vesk selftest's input set, one line a\n"
                "# function, written by vesk selftest --print-digests.  No bit of an export\n"
                "# changes within a major version, so neither does a digest here.\n",
                VESK_VERSION_MAJOR);
    for (size_t k = 0; k < kCaseCount; ++k) std::printf("%s %016" PRIx64 "\n", kCases[k].name, scalar[k]);
    int status = 0;
    for (size_t l = 0; l < levels.size() && array != nullptr; ++l)
      for (size_t k = 0; k < kCaseCount; ++k)
        if (kCases[k].array_name != nullptr &&
            (!failed[l].empty() || !reports[l].present[k] || reports[l].digest[k] != scalar[k])) {
          std::fprintf(stderr, "vesk selftest: %s at array level %s does not give the scalar export's digest\n",
                       kCases[k].name, levels[l]);
          status = 1;
        }
    return status;
  }

  std::printf("vesk selftest %s, against %s\n", VESK_VERSION, kRecordedDigests.name);
  std::printf("libvesk.so.1: %s\n", library_of(dlsym(RTLD_DEFAULT, "vesk_scalar_Exp")).c_str());
  int status = 0;
  if (array != nullptr) {
    link_map* map = nullptr;
    dlinfo(array, RTLD_DI_LINKMAP, &map);
    char* real = map != nullptr ? realpath(map->l_name, nullptr) : nullptr;
    std::printf("libvesk-array.so.1: %s, levels", real != nullptr ? real : "(not known)");
    std::free(real);
    for (const char* l : levels) std::printf(" %s", l);
    std::printf("\n");
  } else if (array_absent) {
    std::printf("libvesk-array.so.1: not installed (%s); the scalar exports only\n", array_error.c_str());
  } else {
    std::printf("libvesk-array.so.1: cannot be loaded: %s\n", array_error.c_str());
    status = 1;
  }
  std::printf("floating-point environment: %s\n", environment_text().c_str());
  std::printf("%-8s %7s  %-7s %-8s %-18s %s\n", "function", "inputs", "level", "result", "digest", "recorded");
  int differ = 0, compared = 0;
  const auto line = [&](const Case& c, size_t k, const char* level, bool ran, uint64_t d, const char* why) {
    const char* result = !recorded.known[k] ? "NOT RECORDED" : !ran ? "FAILED" : d == recorded.digest[k] ? "ok" : "DIFFERS";
    ++compared;
    if (std::strcmp(result, "ok") != 0) ++differ;
    char shown[24] = "-", want[24] = "-";
    if (ran) std::snprintf(shown, sizeof shown, "0x%016" PRIX64, d);
    if (recorded.known[k]) std::snprintf(want, sizeof want, "0x%016" PRIX64, recorded.digest[k]);
    std::printf("%-8s %7zu  %-7s %-8s %-18s %s%s%s\n", c.name, inputs[k].x.size(), level, result, shown, want,
                why != nullptr ? "  " : "", why != nullptr ? why : "");
  };
  for (size_t k = 0; k < kCaseCount; ++k) {
    const Case& c = kCases[k];
    line(c, k, "export", true, scalar[k], nullptr);
    if (array == nullptr || c.array_name == nullptr) continue;
    for (size_t l = 0; l < levels.size(); ++l) {
      const LevelReport& r = reports[l];
      const bool ran = failed[l].empty() && r.present[k];
      std::string why = !failed[l].empty() ? failed[l] : !r.present[k] ? std::string("no ") + c.array_name : "";
      // a library that names its level must name the one asked for
      if (ran && r.level_in_use[0] != '\0' && std::strcmp(r.level_in_use, levels[l]) != 0) {
        why = std::string("ran level ") + r.level_in_use;
        line(c, k, levels[l], false, 0, why.c_str());
        continue;
      }
      line(c, k, levels[l], ran, r.digest[k], why.empty() ? nullptr : why.c_str());
    }
  }
  if (differ == 0) {
    std::printf("selftest: all %d digests as recorded\n", compared);
  } else {
    std::printf("selftest: %d of %d digests NOT as recorded\n", differ, compared);
    status = 1;
  }
  if (std::fflush(stdout) != 0) return 2;
  return status;
}

}  // namespace vesk_tool
