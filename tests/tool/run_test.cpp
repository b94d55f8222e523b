// The vesk tool as a user runs it: arguments and input in, result lines,
// error lines and exit status out.  Results are checked by their bit patterns.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "digest.h"
#include "expect_bits.h"
#include "vesk.h"
#include "vesk_exports.h"

#ifndef VESK_TOOL_LAUNCHER
#define VESK_TOOL_LAUNCHER ""  // the emulator's command and a space, in a cross build
#endif
#ifndef VESK_TOOL
#error "VESK_TOOL names the tool under test"
#endif

namespace {

struct Outcome {
  std::string out, err;
  int status;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> r;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

const std::string& scratch_dir() {
  static const std::string dir = [] {
    char t[] = "/tmp/vesk-tool-test-XXXXXX";
    return std::string(mkdtemp(t));
  }();
  return dir;
}

// Runs program with args (shell words) and input on its standard input;
// standard output goes to `to` when given (then Outcome::out is empty).
Outcome run_program(const std::string& program, const std::string& args, const std::string& input,
                    const std::string& to = "") {
  const std::string& dir = scratch_dir();
  const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
  std::ofstream(in, std::ios::binary) << input;
  std::remove(out.c_str());
  const std::string command =
      std::string(VESK_TOOL_LAUNCHER) + "'" + program + "' " + args + " <" + in + " >" + (to.empty() ? out : to) + " 2>" + err;
  const int raw = std::system(command.c_str());
  return {to.empty() ? slurp(out) : "", slurp(err), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

// Runs the tool with args (shell words) and input on its standard input.
Outcome run(const std::string& args, const std::string& input = "") { return run_program(VESK_TOOL, args, input); }

std::string hex(uint64_t b) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(b));
  return buf;
}

// The bit pattern that ends a text result "DECIMAL 0x...".
uint64_t last_bits(const std::string& line) {
  const size_t at = line.rfind("0x");
  return at == std::string::npos ? 0xDEAD : std::stoull(line.substr(at + 2), nullptr, 16);
}

TEST(ToolSingle, ResultsAsDecimalAndBits) {
  const struct {
    const char* args;
    const char* output;
  } cases[] = {
      {"exp 1", "2.7182818284590455 0x4005BF0A8B14576A\n"},
      {"exp 0", "1 0x3FF0000000000000\n"},
      {"exp -inf", "0 0x0000000000000000\n"},
      {"exp 0x7FF0000000000001", "-nan 0xFFF8000000000000\n"},
      {"pi", "3.141592653589793 0x400921FB54442D18\n"},
      {"vesk_scalar_getPi", "3.141592653589793 0x400921FB54442D18\n"},  // export names work too
      {"sqrt 2", "1.4142135623730951 0x3FF6A09E667F3BCD\n"},
      {"sqrt -0", "0 0x0000000000000000\n"},
      {"sqrt -1", "-nan 0xFFF8000000000000\n"},
      {"floor -0.5", "-1 0xBFF0000000000000\n"},
      {"floor 0x7FF4000000000001", "nan 0x7FF4000000000001\n"},  // a NaN comes back unchanged
      // abs only clears the sign: a signalling NaN with a payload passes through
      // the tool's reading and printing untouched.
      {"abs 0xFFF0000000000001", "nan 0x7FF0000000000001\n"},
      {"abs -4.9e-324", "5e-324 0x0000000000000001\n"},
      {"abs -0x1.8p+1", "3 0x4008000000000000\n"},
      {"abs -nan", "nan 0x7FF8000000000000\n"},
      {"abs -inf", "inf 0x7FF0000000000000\n"},
      {"abs 0.1", "0.1 0x3FB999999999999A\n"},
      {"abs 0x3FB999999999999A", "0.1 0x3FB999999999999A\n"},
      {"-- abs -1", "1 0x3FF0000000000000\n"},
      // Expected patterns from Java's StrictMath (fdlibm), and exact moduli.
      {"log 2", "0.6931471805599453 0x3FE62E42FEFA39EF\n"},
      {"log -1", "-nan 0xFFF8000000000000\n"},
      {"pow 2 0.5", "1.4142135623730951 0x3FF6A09E667F3BCD\n"},
      {"pow 10 -3", "0.001 0x3F50624DD2F1A9FC\n"},
      {"sin 1e22", "-0.8522008497671888 0xBFEB453AB76BF397\n"},
      {"cos 1", "0.5403023058681398 0x3FE14A280FB5068C\n"},
      {"cos inf", "nan 0x7FF8000000000000\n"},
      {"sincos 1", "0.8414709848078965 0x3FEAED548F090CEE  0.5403023058681398 0x3FE14A280FB5068C\n"},
      {"atan 1", "0.7853981633974483 0x3FE921FB54442D18\n"},
      {"atan -inf", "-1.5707963267948966 0xBFF921FB54442D18\n"},
      {"mod 0.3 0.1", "0 0x0000000000000000\n"},  // snapped
      {"mod 1 -0.1", "-0 0x8000000000000000\n"},  // a zero takes y's sign
      {"mod -1 3", "2 0x4000000000000000\n"},
      {"mod 5.5 -2", "-0.5 0xBFE0000000000000\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(c.output, r.out) << "vesk " << c.args;
    EXPECT_EQ("", r.err) << "vesk " << c.args;
    EXPECT_EQ(0, r.status) << "vesk " << c.args;
  }
}

TEST(ToolSingle, BadInputGetsOneLineAndStatusOne) {
  const struct {
    const char* args;
    const char* message;  // part of the error line
  } cases[] = {
      {"frobnicate 1", "unknown function \"frobnicate\""},
      {"exp", "exp takes 1 argument, got 0"},
      {"exp 1 2", "exp takes 1 argument, got 2"},
      {"pi 1", "pi takes 0 arguments, got 1"},
      {"pow 2", "pow takes 2 arguments, got 1"},
      {"mod 1 2 3", "mod takes 2 arguments, got 3"},
      {"pow 2 x", "pow: argument 2 \"x\": not a number"},
      {"exp 1,5", "exp: argument 1 \"1,5\": not a number"},
      {"exp 0x1.8p+-1", "exp: argument 1 \"0x1.8p+-1\": malformed hex float"},
      {"exp 0x10", "16 hex digits"},
      {"exp 1e999", "out of range"},
      {"exp 'nan(7)'", "bit pattern"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(1, r.status) << "vesk " << c.args;
    EXPECT_EQ("", r.out) << "vesk " << c.args;
    const auto err = lines(r.err);
    ASSERT_EQ(1u, err.size()) << "vesk " << c.args << "\n" << r.err;
    EXPECT_EQ(0u, err[0].find("vesk: ")) << err[0];
    EXPECT_NE(std::string::npos, err[0].find(c.message)) << err[0];
  }
}

TEST(ToolSingle, UsageAndOutputErrorsGiveStatusTwo) {
  for (const char* args : {"", "--frob exp 1", "--format xml exp 1", "--format", "--batch a b",
                           "--batch /nonexistent/table"}) {
    const Outcome r = run(args);
    EXPECT_EQ(2, r.status) << "vesk " << args;
    EXPECT_EQ(1u, lines(r.err).size()) << "vesk " << args << "\n" << r.err;
  }
  // A result that cannot be written is a failure, not a success.
  const int raw = std::system((std::string(VESK_TOOL_LAUNCHER) + "'" + VESK_TOOL + "' exp 1 >/dev/full 2>/dev/null").c_str());
  EXPECT_EQ(2, WEXITSTATUS(raw));
}

TEST(ToolSingle, HelpAndList) {
  const Outcome help = run("--help");
  EXPECT_EQ(0, help.status);
  EXPECT_NE(std::string::npos, help.out.find("--batch"));
  const Outcome list = run("--list");
  EXPECT_EQ(0, list.status);
  for (const char* name : vesk_verify::kExportNames) EXPECT_NE(std::string::npos, list.out.find(name)) << name;
}

// The bridge through the stand-in host: the calls it made, in order, with the
// host values and handle arrays named by first appearance.
TEST(ToolDiag, ShowsWhatTheBridgeSent) {
  const std::string message =
      "kuCreateString_800(\"E:bad\") -> h1; vokCallCorvane_800(1, a1, 1, a2=[h1], \"message\") -> 0, a1[0]=h2";
  const struct {
    const char* args;
    std::string output;
  } cases[] = {
      // The message object goes, unexamined, into the raise as its only argument.
      {"diag E:bad 0", "status 0  host: " + message + "; vokCallCorvane_800(0, NULL, 1, a1=[h2], \"error\") -> 0\n"},
      {"diag E:bad 1", "status 0  host: " + message + "; vokCallCorvane_800(0, NULL, 1, a1=[h2], \"warning\") -> 0\n"},
      // Other kinds make the message and raise nothing.
      {"diag E:bad 2", "status 0  host: " + message + "\n"},
      {"diag E:bad -1", "status 0  host: " + message + "\n"},
      {"vokTalvoErrMsg 'E:bad' +0",
       "status 0  host: " + message + "; vokCallCorvane_800(0, NULL, 1, a1=[h2], \"error\") -> 0\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(c.output, r.out) << "vesk " << c.args;
    EXPECT_EQ(0, r.status) << "vesk " << c.args << "\n" << r.err;
  }
  // In a batch each call starts from a fresh host log.
  const Outcome b = run("-b", "diag A 1\nexp 0\ndiag B 5\ndiag C\n");
  EXPECT_EQ(1, b.status);
  const auto out = lines(b.out);
  ASSERT_EQ(4u, out.size()) << b.out;
  EXPECT_EQ(0u, out[0].find("status 0  host: kuCreateString_800(\"A\") -> h1;")) << out[0];
  EXPECT_NE(std::string::npos, out[0].find("\"warning\""));
  EXPECT_EQ("1 0x3FF0000000000000", out[1]);
  EXPECT_EQ("status 0  host: kuCreateString_800(\"B\") -> h1; vokCallCorvane_800(1, a1, 1, a2=[h1], \"message\") -> 0, "
            "a1[0]=h2", out[2]);
  EXPECT_EQ("error", out[3]);
  EXPECT_EQ("vesk: <stdin>:4: diag takes 2 arguments, got 1\n", b.err);
}

TEST(ToolDiag, KindMustBeA32BitInteger) {
  for (const char* kind : {"1.0", "x", "2147483648", "0x1"}) {
    const Outcome r = run(std::string("diag E ") + kind);
    EXPECT_EQ(1, r.status) << kind;
    EXPECT_EQ("", r.out) << kind;
    EXPECT_NE(std::string::npos, r.err.find("diag: kind")) << r.err;
  }
}

TEST(ToolDiag, MachineReadable) {
  EXPECT_EQ(
      "{\"line\":1,\"function\":\"diag\",\"args\":[\"q\\\"x\",1],\"status\":0,\"host\":\"kuCreateString_800(\\\"q\\\"x\\\") -> h1; "
      "vokCallCorvane_800(1, a1, 1, a2=[h1], \\\"message\\\") -> 0, a1[0]=h2; "
      "vokCallCorvane_800(0, NULL, 1, a1=[h2], \\\"warning\\\") -> 0\"}\n",
      run("-f json diag 'q\"x' 1").out);
  EXPECT_EQ(
      "line,function,x,y,value,bits,value2,bits2,host,error\n"
      "1,diag,\"a,b\",7,0,,,,\"kuCreateString_800(\"\"a,b\"\") -> h1; vokCallCorvane_800(1, a1, 1, a2=[h1], "
      "\"\"message\"\") -> 0, a1[0]=h2\",\n",
      run("-f csv diag a,b 7").out);
}

TEST(ToolCompare, ShowsTheCLibraryAndTheDistance) {
  // The expected libm figures come from this process's own libm.
  const double x = 1.0;
  const uint64_t mine = 0x4005BF0A8B14576A, theirs = vesk_test::bits(std::exp(x));
  const uint64_t distance = mine > theirs ? mine - theirs : theirs - mine;
  const Outcome r = run("--compare exp 1");
  EXPECT_EQ(0, r.status);
  char expected[200];
  std::snprintf(expected, sizeof expected, "2.7182818284590455 0x4005BF0A8B14576A libm %.17g %s ulps %llu\n",
                std::exp(x), hex(theirs).c_str(), static_cast<unsigned long long>(distance));
  // %.17g may print more digits than the shortest form; compare the fields that matter.
  const std::string out = r.out;
  EXPECT_EQ(0u, out.find("2.7182818284590455 0x4005BF0A8B14576A libm ")) << out;
  EXPECT_NE(std::string::npos, out.find(hex(theirs) + " ulps " + std::to_string(distance) + "\n")) << out << expected;

  // vesk's NaN is its default NaN everywhere, libm's the platform's own
  // (0x7FF8000000000000 on aarch64).
  volatile double minus4 = -4.0;
  const uint64_t platform_nan = vesk_test::bits(std::sqrt(minus4));
  EXPECT_EQ("-nan 0xFFF8000000000000 libm " + std::string(platform_nan >> 63 ? "-nan " : "nan ") +
                hex(platform_nan) + " ulps 0\n",
            run("-c sqrt -4").out);
  EXPECT_EQ("3 0x4008000000000000 libm 3 0x4008000000000000 ulps 0\n", run("-c floor 3.5").out);
  EXPECT_EQ("3.141592653589793 0x400921FB54442D18 libm 3.141592653589793 0x400921FB54442D18 ulps 0\n",
            run("-c pi").out);
}

// In text every input line has its output line, comments and blank lines
// written back as they came, so input and output can be pasted side by side.
TEST(ToolBatch, OneLinePerInputAndErrorsNeverStopIt) {
  const std::string input =
      "# a table\n"
      "exp 1\n"
      "\n"
      "   sqrt\t2   # trailing comment\n"
      "nosuch 1\n"
      "sqrt 1 2\n"
      "abs 1.2.3\n"
      "  # indented comment, CRLF\r\n"
      "abs 0xFFF0000000000001\r\n"  // CRLF
      "floor -2.5";                  // no final newline
  const Outcome r = run("--batch -", input);
  EXPECT_EQ(1, r.status);
  const auto out = lines(r.out);
  ASSERT_EQ(10u, out.size()) << r.out;
  EXPECT_EQ("# a table", out[0]);
  EXPECT_TRUE(vesk_test::same_bits(0x4005BF0A8B14576A, last_bits(out[1])));
  EXPECT_EQ("", out[2]);
  EXPECT_TRUE(vesk_test::same_bits(0x3FF6A09E667F3BCD, last_bits(out[3])));
  EXPECT_EQ("error", out[4]);
  EXPECT_EQ("error", out[5]);
  EXPECT_EQ("error", out[6]);
  EXPECT_EQ("  # indented comment, CRLF", out[7]);
  EXPECT_TRUE(vesk_test::same_bits(0x7FF0000000000001, last_bits(out[8])));
  EXPECT_TRUE(vesk_test::same_bits(0xC008000000000000, last_bits(out[9])));
  const auto err = lines(r.err);
  ASSERT_EQ(3u, err.size()) << r.err;
  EXPECT_EQ("vesk: <stdin>:5: unknown function \"nosuch\" (vesk --list shows them)", err[0]);
  EXPECT_EQ("vesk: <stdin>:6: sqrt takes 1 argument, got 2", err[1]);
  EXPECT_EQ("vesk: <stdin>:7: abs: argument 1 \"1.2.3\": not a number", err[2]);
  // CSV and JSON carry the line numbers instead and skip such lines.
  EXPECT_EQ("line,function,x,y,value,bits,value2,bits2,host,error\n"
            "2,abs,0xBFF0000000000000,,1,0x3FF0000000000000,,,,\n",
            run("-b -f csv", "# c\nabs -1\n").out);
}

// Some editors start a UTF-8 file with a byte-order mark; it is not part of
// the first line.
TEST(ToolBatch, ByteOrderMarkIsNotPartOfTheFirstLine) {
  const Outcome r = run("-b", "\xEF\xBB\xBF" "exp 0\nexp 0\n");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("1 0x3FF0000000000000\n1 0x3FF0000000000000\n", r.out);
  EXPECT_EQ("# x\n", run("-b", "\xEF\xBB\xBF# x\n").out);
  // Only at the very start: later it is a malformed name.
  EXPECT_EQ(1, run("-b", "exp 0\n\xEF\xBB\xBF" "exp 0\n").status);
}

TEST(ToolBatch, ReadsAFileAndNamesIt) {
  char path[] = "/tmp/vesk-batch-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string table = "exp 0\nexp\n";
  ASSERT_EQ(static_cast<ssize_t>(table.size()), write(fd, table.data(), table.size()));
  close(fd);
  const Outcome r = run(std::string("-b ") + path);
  unlink(path);
  EXPECT_EQ("1 0x3FF0000000000000\nerror\n", r.out);
  EXPECT_EQ(std::string("vesk: ") + path + ":2: exp takes 1 argument, got 0\n", r.err);
  EXPECT_EQ(1, r.status);
}

TEST(ToolBatch, OverlongLinesAreRejectedAndSkipped) {
  const size_t limit = 4096;
  std::string fits = "abs 1";
  fits.resize(limit, ' ');  // exactly at the limit
  const std::string too_long = "abs 1" + std::string(limit, ' ');
  const std::string huge = "abs " + std::string(3 << 20, '7');  // longer than the read buffer
  const std::string input = fits + "\n" + too_long + "\nabs -2\n" + huge + "\nabs -3\n" + too_long;
  const Outcome r = run("-b", input);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("1 0x3FF0000000000000\nerror\n2 0x4000000000000000\nerror\n3 0x4008000000000000\nerror\n", r.out);
  const auto err = lines(r.err);
  ASSERT_EQ(3u, err.size()) << r.err;
  EXPECT_EQ("vesk: <stdin>:2: line too long (more than 4096 bytes)", err[0]);
  EXPECT_EQ("vesk: <stdin>:4: line too long (more than 4096 bytes)", err[1]);
  EXPECT_EQ("vesk: <stdin>:6: line too long (more than 4096 bytes)", err[2]);
}

TEST(ToolBatch, ManyLinesAllAnswered) {
  // Large enough to cross the input and output buffers many times.
  std::string input;
  const int n = 300000;
  for (int i = 0; i < n; ++i) input += "abs -" + std::to_string(i) + "\n";
  const Outcome r = run("-b", input);
  EXPECT_EQ(0, r.status) << r.err.substr(0, 200);
  const auto out = lines(r.out);
  ASSERT_EQ(static_cast<size_t>(n), out.size());
  for (int i = 0; i < n; i += 997)
    ASSERT_TRUE(vesk_test::same_bits(vesk_test::bits(static_cast<double>(i)), last_bits(out[i]))) << out[i];
  EXPECT_TRUE(vesk_test::same_bits(vesk_test::bits(n - 1.0), last_bits(out[n - 1])));
}

// The tool's plumbing (reading, calling, printing) on random patterns of every
// class, for every function: the CSV echo of the arguments and each result's
// bits must be exactly what a direct call of the library gives.
TEST(ToolBatch, EveryFunctionMatchesADirectCall) {
  const unsigned seed = 8675309;
  std::mt19937_64 rng(seed);
  auto pattern = [&rng](int i) {
    uint64_t b = rng();
    switch (i % 5) {
      case 0: return b;                                              // anything, NaNs included
      case 1: return (b & 0x800FFFFFFFFFFFFF) | 0x3FF0000000000000;  // near one
      case 2: return b & 0x800FFFFFFFFFFFFF;                         // subnormals
      case 3: return (b & 0x80000000FFFFFFFF) | 0x4030000000000000;  // moderate
      default: return (b & 0x803FFFFFFFFFFFFF) | 0x4080000000000000; // large
    }
  };
  struct Unary {
    const char* name;
    double (*f)(double);
  };
  const Unary unary[] = {{"exp", vesk_scalar_Exp},   {"log", vesk_scalar_Log},   {"sqrt", vesk_scalar_Sqrt},
                         {"sin", vesk_scalar_Sin},   {"cos", vesk_scalar_Cos},   {"atan", vesk_scalar_Atan},
                         {"abs", vesk_scalar_Abs},   {"floor", vesk_scalar_Floor}};
  const int per_function = 2000;
  std::string input;
  std::vector<std::string> expected;
  char buf[256];
  for (const Unary& u : unary) {
    for (int i = 0; i < per_function; ++i) {
      const uint64_t x = pattern(i);
      input += std::string(u.name) + " " + hex(x) + "\n";
      const uint64_t r = vesk_test::bits(u.f(vesk_test::val(x)));
      std::snprintf(buf, sizeof buf, "%s,%s,,%s,", u.name, hex(x).c_str(), hex(r).c_str());
      expected.push_back(buf);
    }
  }
  for (const char* name : {"pow", "mod"}) {
    for (int i = 0; i < per_function; ++i) {
      const uint64_t x = pattern(i), y = pattern(i / 5 + 1);
      input += std::string(name) + " " + hex(x) + " " + hex(y) + "\n";
      const double fx = vesk_test::val(x), fy = vesk_test::val(y);
      const uint64_t r = vesk_test::bits(name[0] == 'p' ? vesk_scalar_Power(fx, fy) : vesk_scalar_Mod(fx, fy));
      std::snprintf(buf, sizeof buf, "%s,%s,%s,%s,", name, hex(x).c_str(), hex(y).c_str(), hex(r).c_str());
      expected.push_back(buf);
    }
  }
  for (int i = 0; i < per_function; ++i) {
    const uint64_t x = pattern(i);
    input += "sincos " + hex(x) + "\n";
    double sn, cs;
    vesk_scalar_SinCos(vesk_test::val(x), &sn, &cs);
    std::snprintf(buf, sizeof buf, "sincos,%s,,%s,%s", hex(x).c_str(), hex(vesk_test::bits(sn)).c_str(),
                  hex(vesk_test::bits(cs)).c_str());
    expected.push_back(buf);
  }
  const Outcome r = run("-b -f csv", input);
  ASSERT_EQ(0, r.status) << r.err.substr(0, 300);
  const auto out = lines(r.out);
  ASSERT_EQ(expected.size() + 1, out.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // line,function,x,y,value,bits,value2,bits2,host,error: keep function, x, y, bits, bits2.
    std::vector<std::string> f;
    std::istringstream row(out[i + 1]);
    for (std::string field; std::getline(row, field, ',');) f.push_back(field);
    f.resize(10);
    const std::string got = f[1] + "," + f[2] + "," + f[3] + "," + f[5] + "," + f[7];
    if (got != expected[i] && ++mismatches <= 5) ADD_FAILURE() << "line " << i + 1 << ": " << got << "\n  expected " << expected[i];
  }
  EXPECT_EQ(0u, mismatches);
  std::printf("seed %u: %zu lines through the tool, %zu mismatches\n", seed, expected.size(), mismatches);
}

TEST(ToolFormats, CsvRows) {
  const Outcome r = run("-b -f csv", "exp 1\nfoo\nsqrt -1\n");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "line,function,x,y,value,bits,value2,bits2,host,error\n"
      "1,exp,0x3FF0000000000000,,2.7182818284590455,0x4005BF0A8B14576A,,,,\n"
      "2,,,,,,,,,\"unknown function \"\"foo\"\" (vesk --list shows them)\"\n"
      "3,sqrt,0xBFF0000000000000,,-nan,0xFFF8000000000000,,,,\n",
      r.out);
  EXPECT_EQ(
      "line,function,x,y,value,bits,value2,bits2,host,error\n"
      "1,sincos,0x8000000000000000,,-0,0x8000000000000000,1,0x3FF0000000000000,,\n"
      "2,pow,0x4000000000000000,0x4024000000000000,1024,0x4090000000000000,,,,\n",
      run("-b -f csv", "sincos -0\npow 2 10\n").out);
  const Outcome c = run("-c --format=csv floor -0x1.4p+1");
  EXPECT_EQ(
      "line,function,x,y,value,bits,value2,bits2,libm,libm_bits,ulps,libm2,libm_bits2,ulps2,host,error\n"
      "1,floor,0xC004000000000000,,-3,0xC008000000000000,,,-3,0xC008000000000000,0,,,,,\n",
      c.out);
}

TEST(ToolFormats, JsonLines) {
  const Outcome r = run("-b --format json", "abs -1\nabs \"x\n");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "{\"line\":1,\"function\":\"abs\",\"args\":[\"0xBFF0000000000000\"],"
      "\"results\":[{\"value\":\"1\",\"bits\":\"0x3FF0000000000000\"}]}\n"
      "{\"line\":2,\"error\":\"abs: argument 1 \\\"\\\"x\\\": not a number\"}\n",
      r.out);
  EXPECT_EQ(
      "{\"line\":1,\"function\":\"sincos\",\"args\":[\"0x8000000000000000\"],\"results\":["
      "{\"value\":\"-0\",\"bits\":\"0x8000000000000000\"},{\"value\":\"1\",\"bits\":\"0x3FF0000000000000\"}]}\n",
      run("-f json sincos -0").out);
  const Outcome c = run("-c -f json sqrt 4");
  EXPECT_EQ(
      "{\"line\":1,\"function\":\"sqrt\",\"args\":[\"0x4010000000000000\"],\"results\":[{\"value\":\"2\","
      "\"bits\":\"0x4000000000000000\",\"libm\":\"2\",\"libm_bits\":\"0x4000000000000000\",\"ulps\":0}]}\n",
      c.out);
}

// Options stand anywhere, in their short, long and --name=value forms; a
// word that reads as a negative number stays an argument.
TEST(ToolOptions, AnywhereAndInTheUsualForms) {
  const std::string table = scratch_dir() + "/table";
  std::ofstream(table) << "abs -2\n";
  const std::string csv = "line,function,x,y,value,bits,value2,bits2,host,error\n"
                          "1,abs,0xC000000000000000,,2,0x4000000000000000,,,,\n";
  const struct {
    std::string args, output;
  } cases[] = {
      {"--batch " + table + " --format csv", csv},
      {"--batch=" + table + " -f csv", csv},
      {"-fcsv -b " + table, csv},
      {table + " --format=csv --batch", csv},
      {"exp 1 --compare", "2.7182818284590455 0x4005BF0A8B14576A libm 2.718281828459045 0x4005BF0A8B145769 ulps 1\n"},
      {"-cx floor -1.5", "-0x1p+1 0xC000000000000000 libm -0x1p+1 0xC000000000000000 ulps 0\n"},
      {"abs -1 --format json",
       "{\"line\":1,\"function\":\"abs\",\"args\":[\"0xBFF0000000000000\"],\"results\":[{\"value\":\"1\","
       "\"bits\":\"0x3FF0000000000000\"}]}\n"},
      {"pow -2 -3", "-0.125 0xBFC0000000000000\n"},
      {"pow -inf -1", "-0 0x8000000000000000\n"},
      {"mod -.5 -0x1p-1", "-0 0x8000000000000000\n"},
      {"abs -nan", "nan 0x7FF8000000000000\n"},
      {"-- abs -1", "1 0x3FF0000000000000\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(c.output, r.out) << "vesk " << c.args;
    EXPECT_EQ("", r.err) << "vesk " << c.args;
    EXPECT_EQ(0, r.status) << "vesk " << c.args;
  }
  // --help wherever it stands.
  const Outcome help = run("exp 1 --help");
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("usage: vesk")) << help.out;
}

TEST(ToolOptions, UsageErrorsNameTheFaultAndGiveStatusTwo) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"exp 1 --frob", "unknown option --frob"},
      {"-q exp 1", "unknown option -q"},
      {"-cq exp 1", "unknown option -q"},
      {"exp 1 --format", "--format needs a value"},
      {"--format=xml exp 1", "unknown format xml"},
      {"--batch=a b", "--batch reads one file"},
      {"--compare", "no function given"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(2, r.status) << "vesk " << c.args;
    EXPECT_EQ("", r.out) << "vesk " << c.args;
    const auto err = lines(r.err);
    ASSERT_EQ(1u, err.size()) << "vesk " << c.args << "\n" << r.err;
    EXPECT_NE(std::string::npos, err[0].find(c.message)) << err[0];
  }
}

// A full disk: the reason is the write's own (not the errno that a sqrt of a
// negative number leaves behind), and the batch stops at the first failed
// write, so the rejected line far behind it is never reached.
TEST(ToolBatch, WriteErrorStopsTheBatchWithItsOwnReason) {
  std::string input;
  for (int i = 0; i < 200000; ++i) input += "sqrt -1\n";
  input += "nosuch 1\n";
  for (int i = 0; i < 1000; ++i) input += "sqrt -1\n";
  const Outcome r = run_program(VESK_TOOL, "--batch", input, "/dev/full");
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("vesk: cannot write the results: No space left on device\n", r.err);
}

TEST(ToolBatch, ReadErrorGivesItsReason) {
  const Outcome r = run("--batch " + scratch_dir());
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("vesk: cannot read " + scratch_dir() + " after line 0: Is a directory\n", r.err);
}

// Whether s is well-formed UTF-8.
bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n;
  }
  return true;
}

// A diag identifier is any bytes; JSON output stays valid UTF-8: well-formed
// sequences pass, every other byte becomes U+FFFD.
TEST(ToolFormats, JsonIsAlwaysValidUtf8) {
  const struct {
    const char* identifier;
    const char* shown;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},                    // well-formed, kept
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},            // four bytes, kept
      {"a\xFF" "b", "a\\ufffdb"},                         // never valid
      {"\xC3(", "\\ufffd("},                             // lead byte without its continuation
      {"\xC0\xAF", "\\ufffd\\ufffd"},                     // overlong
      {"\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},  // above U+10FFFF
      {"end\xE2\x82", "end\\ufffd\\ufffd"},               // cut short
  };
  for (const auto& c : cases) {
    const Outcome r = run("-b -f json", std::string("diag ") + c.identifier + " 7\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(valid_utf8(r.out)) << r.out;
    EXPECT_EQ(0u, r.out.find(std::string("{\"line\":1,\"function\":\"diag\",\"args\":[\"") + c.shown + "\",7]")) << r.out;
  }
}

TEST(ToolFormats, HexFloats) {
  const struct {
    const char* args;
    const char* output;
  } cases[] = {
      {"--hex exp 1", "0x1.5bf0a8b14576ap+1 0x4005BF0A8B14576A\n"},
      {"-x abs -4.9e-324", "0x0.0000000000001p-1022 0x0000000000000001\n"},
      {"-x sincos -0", "-0x0p+0 0x8000000000000000  0x1p+0 0x3FF0000000000000\n"},
      {"-x exp -inf", "0x0p+0 0x0000000000000000\n"},
      {"-x sqrt -1", "-nan 0xFFF8000000000000\n"},
      {"-x pow 10 308", "0x1.1ccf385ebc8ap+1023 0x7FE1CCF385EBC8A0\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.output, run(c.args).out) << "vesk " << c.args;
  EXPECT_EQ("line,function,x,y,value,bits,value2,bits2,host,error\n"
            "1,abs,0xBFF8000000000000,,0x1.8p+0,0x3FF8000000000000,,,,\n",
            run("-x -f csv abs -1.5").out);
  // Every hex float reads back to its bit pattern (pow x 1 is x, bit for bit).
  const uint64_t patterns[] = {0x0000000000000001, 0x800FFFFFFFFFFFFF, 0x0010000000000000, 0x3FB999999999999A,
                               0x7FEFFFFFFFFFFFFF, 0xC00921FB54442D18, 0x8000000000000000};
  std::string input;
  for (uint64_t b : patterns) input += "pow " + hex(b) + " 1\n";
  const auto printed = lines(run("-x -b", input).out);
  ASSERT_EQ(std::size(patterns), printed.size());
  std::string again;
  for (const std::string& l : printed) again += "pow " + l.substr(0, l.find(' ')) + " 1\n";
  const auto reread = lines(run("-b", again).out);
  ASSERT_EQ(printed.size(), reread.size());
  for (size_t i = 0; i < printed.size(); ++i)
    EXPECT_TRUE(vesk_test::same_bits(patterns[i], last_bits(reread[i]))) << printed[i];
}

// The C library's NaN as the tool prints it: x86-64's invalid operation gives
// the NaN with the sign bit set, aarch64's the one with it clear.
std::string platform_nan(double v) {
  const uint64_t b = std::bit_cast<uint64_t>(v);
  return std::string(b >> 63 ? "-nan " : "nan ") + hex(b);
}

// The distance means something for every function, or says why it does not.
TEST(ToolCompare, EveryFunctionADistanceOrAReason) {
  volatile double zero = 0.0, minus_four = -4.0;
  const std::string fmod_nan = platform_nan(std::fmod(5.0, zero));
  const std::string sqrt_nan = platform_nan(std::sqrt(minus_four));
  const struct {
    const char* args;
    std::string output;
  } cases[] = {
      // mod against fmod given the divisor's sign
      {"-c mod 5.5 -2", "-0.5 0xBFE0000000000000 libm -0.5 0xBFE0000000000000 ulps 0\n"},
      {"-c mod -1 3", "2 0x4000000000000000 libm 2 0x4000000000000000 ulps 0\n"},
      {"-c mod 0.3 0.1",
       "0 0x0000000000000000 libm 0.09999999999999998 0x3FB9999999999998 ulps n/a (snapped: x/y lies within a relative "
       "2^-52 of an integer, so vesk gives a zero)\n"},
      {"-c mod 5 -0",
       "5 0x4014000000000000 libm " + fmod_nan + " ulps n/a (a zero divisor: vesk returns x (y when x is a "
       "zero), fmod a NaN)\n"},
      {"-c pow nan 0", "-nan 0xFFF8000000000000 libm 1 0x3FF0000000000000 ulps n/a (vesk gives a NaN, the C library a number)\n"},
      {"-c sqrt -4", "-nan 0xFFF8000000000000 libm " + sqrt_nan + " ulps 0\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.output, run(c.args).out) << "vesk " << c.args;
  const Outcome d = run("-c diag E 1");
  EXPECT_EQ(0, d.status);
  EXPECT_NE(std::string::npos, d.out.find("\"warning\") -> 0  libm n/a (the host bridge has no C library counterpart)\n"))
      << d.out;
  EXPECT_EQ("line,function,x,y,value,bits,value2,bits2,libm,libm_bits,ulps,libm2,libm_bits2,ulps2,host,error\n"
            "1,mod,0x3FD3333333333333,0x3FB999999999999A,0,0x0000000000000000,,,0.09999999999999998,0x3FB9999999999998,"
            "\"n/a (snapped: x/y lies within a relative 2^-52 of an integer, so vesk gives a zero)\",,,,,\n",
            run("-c -f csv mod 0.3 0.1").out);
  EXPECT_EQ("{\"line\":1,\"function\":\"mod\",\"args\":[\"0x4014000000000000\",\"0x0000000000000000\"],\"results\":[{"
            "\"value\":\"5\",\"bits\":\"0x4014000000000000\",\"libm\":\"" +
                fmod_nan.substr(0, fmod_nan.find(' ')) + "\",\"libm_bits\":\"" + fmod_nan.substr(fmod_nan.find(' ') + 1) + "\","
            "\"ulps\":null,\"why\":\"a zero divisor: vesk returns x (y when x is a zero), fmod a NaN\"}]}\n",
            run("-c -f json mod 5 0").out);
}

// The C library's floor, not the compiler's expansion of it: for a
// signalling NaN glibc's floor gives the NaN made quiet.
TEST(ToolCompare, TheCLibraryIsCalled) {
  double (*volatile c_floor)(double) = floor;
  double (*volatile c_sqrt)(double) = sqrt;
  const uint64_t snan = 0x7FF4000000000001;
  const Outcome f = run("-c floor " + hex(snan));
  EXPECT_EQ("nan 0x7FF4000000000001 libm nan " + hex(vesk_test::bits(c_floor(vesk_test::val(snan)))) + " ulps 0\n", f.out);
  const Outcome s = run("-c sqrt " + hex(snan));
  EXPECT_NE(std::string::npos, s.out.find(" libm nan " + hex(vesk_test::bits(c_sqrt(vesk_test::val(snan)))))) << s.out;
}

#ifdef VESK_TOOL_HAS_ULP
// vesk ulp: figures and worst inputs are a function of the command alone.
TEST(ToolUlp, SameFiguresWithAnyThreadCount) {
  for (const char* args : {"ulp log 0.5 2 200000 --seed 3", "ulp pow 0.5 2 -100 100 70000 --seed 4 -w 3",
                           "ulp mod -0x1p60 -0x1p-20 0x1p-20 0x1p20 70000 --bits --y-bits"}) {
    const Outcome one = run(std::string(args) + " --threads 1");
    const Outcome many = run(std::string(args) + " --threads 7");
    EXPECT_EQ(0, one.status) << args << one.err;
    EXPECT_NE(std::string::npos, one.out.find("worst inputs:")) << one.out;
    EXPECT_EQ(one.out, many.out) << args;
  }
}

// The input measured alone: the worst input shown as hex float and bits,
// and the threshold decides the exit status.
TEST(ToolUlp, WorstInputsAndTheThreshold) {
  const std::string one = "ulp log 0x3FF46650107CBAFD 0x3FF46650107CBAFD 1";
  const Outcome r = run(one);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("largest error 0.906 ulp, mean 0.9050 ulp (1 measured)\n")) << r.out;
  EXPECT_NE(std::string::npos,
            r.out.find("  x 0x1.46650107cbafdp+0 (0x3FF46650107CBAFD)  -> 0x1.f18501c82ad72p-3 (0x3FCF18501C82AD72)  "
                       "correctly rounded 0x1.f18501c82ad73p-3 (0x3FCF18501C82AD73)  0.905034 ulp\n"))
      << r.out;
  EXPECT_EQ(1, run(one + " --max-ulp 0.9").status);
  EXPECT_EQ(0, run(one + " --max-ulp 0.91").status);
  EXPECT_EQ(0, run("ulp sqrt 0x1p-1074 0x1p1000 20000 --bits --max-ulp 0.5").status);
  // A snapped modulus is counted apart, not as an error of many ulps.
  const Outcome m = run("ulp mod 0.3 0.3 0.1 0.1 1");
  EXPECT_NE(std::string::npos, m.out.find("(0 measured, 1 snapped to zero not counted)")) << m.out;
}

TEST(ToolUlp, UsageErrorsGiveStatusTwo) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"ulp", "no function given"},
      {"ulp frob 0 1", "unknown function \"frob\""},
      {"ulp sincos 0 1", "measure those"},
      {"ulp exp 1", "exp takes LO HI [N], got 1 argument"},
      {"ulp pow 0 1 2", "pow takes XLO XHI YLO YHI [N], got 3 arguments"},
      {"ulp exp 2 1", "LO <= HI"},
      {"ulp exp 0 inf", "not finite"},
      {"ulp exp 0 x", "bound \"x\": not a number"},
      {"ulp exp 0 1 abc", "count \"abc\""},
      {"ulp exp 0 1 1.5", "count \"1.5\""},
      {"ulp exp 0 1 --threads 0", "--threads \"0\""},
      {"ulp exp 0 1 --seed x", "--seed \"x\""},
      {"ulp exp 0 1 --max-ulp -1", "--max-ulp \"-1\""},
      {"ulp exp 0 1 --frob", "unknown option --frob"},
      {"ulp --cases /nonexistent/cases", "/nonexistent/cases: No such file or directory"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(2, r.status) << "vesk " << c.args;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << "vesk " << c.args << ": " << r.err;
  }
  EXPECT_EQ(0, run("ulp --help").status);
}

// Each worst case of the catalogue of hard inputs states the error it has;
// the figure (rounded up to three decimals) must be what is measured.  The
// whole catalogue is measured, every file by its function.
TEST(ToolUlp, TheCatalogueStatesItsErrors) {
  const std::string dir = vesk_catalogue::directory();
  const Outcome r = run("ulp --cases " + dir);
  ASSERT_EQ(0, r.status) << r.err;
  int checked = 0;
  for (const std::string& name : vesk_catalogue::files()) {
    const vesk_catalogue::Catalogue c = vesk_catalogue::load(name);
    const vesk_catalogue::Group* worst = c.find("worst cases for accuracy");
    if (worst == nullptr) continue;
    for (const auto& e : worst->entries) {
      const std::string tag = c.path + ":" + std::to_string(e.line) + ": ";
      const double stated = std::strtod(e.comment.c_str(), nullptr);
      ASSERT_GT(stated, 0.0) << tag << e.comment;
      const size_t at = r.out.find(tag);
      ASSERT_NE(std::string::npos, at) << tag << "\n" << r.out;
      const size_t space = r.out.find(' ', at + tag.size());
      const double measured = std::strtod(r.out.c_str() + space + 1, nullptr);
      EXPECT_LE(measured, stated) << tag << e.comment;
      EXPECT_GT(measured, stated - 0.001) << tag << e.comment;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}
#endif

#ifdef VESK_ACCURACY
// The table's figures do not depend on the thread count; its arguments are
// checked.
TEST(Accuracy, SameTableWithAnyThreadCount) {
  const std::string args = "--count 70000 --functions log --no-cases";
  const Outcome one = run_program(VESK_ACCURACY, args + " --threads 1", "");
  const Outcome many = run_program(VESK_ACCURACY, args + " --threads 6", "");
  EXPECT_EQ(0, one.status) << one.err;
  EXPECT_NE(std::string::npos, one.out.find("| log | [0.5, 2] | 70000 |")) << one.out;
  EXPECT_EQ(one.out, many.out);
}

// The cells of a Markdown table row, trimmed; "\\|" is a bar inside a cell.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> r;
  size_t from = 1;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] != '|' || row[i - 1] == '\\') continue;
    const size_t a = row.find_first_not_of(' ', from), z = row.find_last_not_of(' ', i - 1);
    r.push_back(a < i && z >= a ? row.substr(a, z - a + 1) : "");
    from = i + 1;
  }
  return r;
}

// The README's accuracy table is the tool's (same header, every domain) and
// no row reads below the largest error of the catalogue's inputs in its
// domain, which the tool measures with a domain's draws.
TEST(Accuracy, TheReadmeRowsAreNotBelowTheCatalogue) {
  const Outcome r = run_program(VESK_ACCURACY, "--count 1", "");
  ASSERT_EQ(0, r.status) << r.err;
  const std::vector<std::string> tool = lines(r.out), readme = lines(slurp(VESK_README));
  const auto header = std::find_if(tool.begin(), tool.end(), [](const std::string& l) { return l.rfind("| function | domain |", 0) == 0; });
  ASSERT_NE(tool.end(), header) << r.out;
  const auto at = std::find_if(readme.begin(), readme.end(), [](const std::string& l) {
    return l.rfind("| function | domain | inputs | max ulp |", 0) == 0;
  });
  ASSERT_NE(readme.end(), at) << VESK_README << " has no accuracy table";
  EXPECT_EQ(*header, *at) << VESK_README << ": the accuracy table is not the tool's";
  std::vector<std::vector<std::string>> rows;  // the README's
  for (auto l = at + 2; l < readme.end() && l->rfind("| ", 0) == 0; ++l) rows.push_back(cells(*l));
  int checked = 0;
  for (auto l = header + 2; l < tool.end() && l->rfind("| ", 0) == 0; ++l) {
    const std::vector<std::string> t = cells(*l);
    ASSERT_EQ(9u, t.size()) << *l;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& c) { return c.size() > 3 && c[0] == t[0] && c[1] == t[1]; });
    ASSERT_NE(rows.end(), row) << "no README row for " << t[0] << " on " << t[1];
    if (t[7] == "none") continue;
    EXPECT_GE(std::strtod((*row)[3].c_str(), nullptr), std::strtod(t[7].c_str(), nullptr))
        << t[0] << " on " << t[1] << ": the README reads " << (*row)[3] << " ulp, its catalogue inputs give " << t[7]
        << " ulp";
    ++checked;
  }
  EXPECT_GT(checked, 0) << r.out;
}

// A catalogue file's inputs join the draws of every domain they fall in,
// bounds included, and the domain's figure is the larger of the two.
TEST(Accuracy, CatalogueInputsJoinTheirDomains) {
  const std::string file = scratch_dir() + "/sin.txt";
  std::ofstream(file) << "## worst cases for accuracy\n"
                         "0x3FEAEDF543C39C7C  # 0.841 ulp\n"
                         "0x40F86A0000000000  # 1e5, the bound of two domains\n";
  const Outcome r = run_program(VESK_ACCURACY, "--count 1 --functions sin --cases " + file, "");
  ASSERT_EQ(0, r.status) << r.err;
  const struct {
    const char* domain;
    const char* inputs;
    const char* max;
    const char* worst;
    const char* catalogue;
  } rows[] = {
      {"\\|x\\| < pi/4", "1 drawn + 0 of the catalogue", nullptr, nullptr, "none"},
      {"pi/4 <= x < 1e5", "1 drawn + 2 of the catalogue", "0.841", "0x3FEAEDF543C39C7C", "0.841"},
      {"1e5 <= x < 2^20 pi/2", "1 drawn + 1 of the catalogue", nullptr, nullptr, nullptr},
      {"2^21 <= x < 2^1024", "1 drawn + 0 of the catalogue", nullptr, nullptr, "none"},
  };
  const std::vector<std::string> out = lines(r.out);
  for (const auto& want : rows) {
    const auto l = std::find_if(out.begin(), out.end(), [&](const std::string& s) { return s.rfind(std::string("| sin | ") + want.domain + " |", 0) == 0; });
    ASSERT_NE(out.end(), l) << want.domain << "\n" << r.out;
    const std::vector<std::string> c = cells(*l);
    ASSERT_EQ(9u, c.size()) << *l;
    EXPECT_EQ(want.inputs, c[2]) << *l;
    if (want.max != nullptr) EXPECT_EQ(want.max, c[3]) << *l;
    if (want.worst != nullptr) EXPECT_EQ(want.worst, c[4]) << *l;
    if (want.catalogue != nullptr) EXPECT_EQ(want.catalogue, c[7]) << *l;
  }
  EXPECT_NE(std::string::npos, r.out.find("| sin | 0x3FEAEDF543C39C7C | 0x3FE7DC923E955708 | 0x3FE7DC923E955707 | 0.840251 |"))
      << r.out;
}

TEST(Accuracy, UsageErrorsGiveStatusTwo) {
  for (const char* args : {"--count abc", "--count 0", "--threads 0", "--seed -1", "--functions exp,frob", "--frob",
                           "extra", "--cases /nonexistent/cases"}) {
    const Outcome r = run_program(VESK_ACCURACY, args, "");
    EXPECT_EQ(2, r.status) << args;
    EXPECT_EQ(1u, lines(r.err).size()) << args << ": " << r.err;
  }
  const Outcome help = run_program(VESK_ACCURACY, "--help", "");
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("usage: vesk_accuracy")) << help.out;
}
#endif

// The digest as vesk(1) defines it, over --print-inputs and the results of
// those inputs through --batch, is the recorded one: the definition another
// implementation follows is the one the tool computes.
TEST(Selftest, TheDefinedDigestOfTheInputsAndResultsIsTheRecordedOne) {
  const std::string recorded = slurp(VESK_DIGESTS_FILE);
  for (const char* name : {"pi", "pow", "sincos"}) {
    const Outcome in = run(std::string("selftest --print-inputs ") + name);
    ASSERT_EQ(0, in.status) << in.err;
    std::string batch;
    for (const std::string& l : lines(in.out)) batch += std::string(name) + " " + l + "\n";
    if (in.out.empty()) batch = std::string(name) + "\n";
    const Outcome out = run("--batch", batch);
    ASSERT_EQ(0, out.status) << out.err;
    const std::vector<std::string> input_lines = lines(in.out), result_lines = lines(out.out);
    ASSERT_EQ(std::max<size_t>(input_lines.size(), 1), result_lines.size()) << name;
    uint64_t h = vesk_verify::kDigestStart;
    const auto words = [&](const std::string& l) {
      std::istringstream w(l);
      for (std::string t; w >> t;)
        if (t.size() == 18 && t.rfind("0x", 0) == 0) h = vesk_verify::digest_word(h, std::stoull(t, nullptr, 16));
    };
    for (size_t i = 0; i < result_lines.size(); ++i) {
      if (!input_lines.empty()) words(input_lines[i]);
      words(result_lines[i]);
    }
    char line[64];
    std::snprintf(line, sizeof line, "\n%s %016llx\n", name, static_cast<unsigned long long>(h));
    EXPECT_NE(std::string::npos, recorded.find(line)) << "computed" << line << "recorded:\n" << recorded;
  }
}

TEST(Selftest, UsageErrorsGiveStatusTwo) {
  for (const char* args : {"--frob", "--print-inputs", "--print-inputs frob", "--print-inputs exp extra"}) {
    const Outcome r = run(std::string("selftest ") + args);
    EXPECT_EQ(2, r.status) << args;
    EXPECT_EQ(1u, lines(r.err).size()) << args << ": " << r.err;
    EXPECT_EQ("", r.out) << args;
  }
}

#if defined(VESK_SELFTEST_FLIP_EXP)
// The rows of vesk selftest's table that are not "ok", as "FUNCTION LEVEL
// RESULT"; a DIFFERS row must show two different digests.
std::vector<std::string> selftest_faults(const std::string& out) {
  std::vector<std::string> faults;
  for (const std::string& l : lines(out)) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    const bool row = w.size() >= 5 && w[1].find_first_not_of("0123456789") == std::string::npos &&
                     (w[2] == "export" || w[2] == "scalar" || w[2] == "sse2" || w[2] == "asimd" || w[2] == "avx2");
    if (!row || w[3] == "ok") continue;
    faults.push_back(w[0] + " " + w[2] + " " + w[3]);
    if (w[3] == "DIFFERS") EXPECT_NE(w[4], w[5]) << l;
  }
  return faults;
}

std::string real_path(const char* path) {
  char* p = realpath(path, nullptr);
  const std::string r = p != nullptr ? p : path;
  std::free(p);
  return r;
}

// libvesk.so.1's vesk_scalar_Exp with one result's last bit flipped, put
// before it: only exp's export differs (the array library has its own code).
TEST(Selftest, OneFlippedBitOfAScalarExportDiffers) {
  const Outcome r = run_program("env", std::string("LD_PRELOAD='") + VESK_SELFTEST_FLIP_EXP +
                                           "' ASAN_OPTIONS=verify_asan_link_order=0 '" + VESK_TOOL + "' selftest", "");
  EXPECT_EQ(1, r.status) << r.out << r.err;
  EXPECT_EQ(std::vector<std::string>{"exp export DIFFERS"}, selftest_faults(r.out)) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("libvesk.so.1: " + real_path(VESK_SELFTEST_FLIP_EXP) + "\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("digests NOT as recorded")) << r.out;
}

// A stand-in array library found first by the loader, with one flipped bit
// of sin at the two-lane level only: that one level of that one function differs,
// and --print-digests refuses to vouch for the scalar exports' digests.
TEST(Selftest, OneFlippedBitAtOneArrayLevelDiffers) {
#if defined(__x86_64__)
  const char* const kTwoLanes = "sse2";
#else
  const char* const kTwoLanes = "asimd";
#endif
  const std::string env = std::string("LD_LIBRARY_PATH='") + VESK_SELFTEST_FAULTY_ARRAY_DIR + "' '" + VESK_TOOL + "'";
  const Outcome r = run_program("env", env + " selftest", "");
  EXPECT_EQ(1, r.status) << r.out << r.err;
  EXPECT_EQ(std::vector<std::string>{std::string("sin ") + kTwoLanes + " DIFFERS"}, selftest_faults(r.out)) << r.out;
  EXPECT_NE(std::string::npos,
            r.out.find("libvesk-array.so.1: " + real_path(VESK_SELFTEST_FAULTY_ARRAY_DIR) + "/libvesk-array.so.1,"))
      << r.out;
  const Outcome p = run_program("env", env + " selftest --print-digests", "");
  EXPECT_EQ(1, p.status) << p.out << p.err;
  EXPECT_EQ(std::vector<std::string>{std::string("vesk selftest: sin at array level ") + kTwoLanes +
                                     " does not give the scalar export's digest"},
            lines(p.err));
}
#endif

}  // namespace
