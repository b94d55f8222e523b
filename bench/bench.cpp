// vesk_bench: every export next to glibc's libm and SLEEF, in one run.
//
//   vesk_bench [--library=PATH] [--icount-file=FILE] [Google Benchmark flags]
//       times every row (ns per call) and prints the table, with instruction
//       counts from FILE when given.  Throughput is timed in two regimes: over
//       all kInputs distinct inputs (the primary figures), and over the first
//       kRepeated called again and again (the learned regime, in which the
//       branch predictor knows every data-dependent branch); latency over the
//       distinct inputs;
//   vesk_bench --icount [--library=PATH]
//       runs each throughput loop once over the distinct inputs between
//       callgrind client requests, for `valgrind --tool=callgrind` (bench/run.sh
//       does that and writes FILE).
#include <benchmark/benchmark.h>
#include <gnu/libc-version.h>
#include <sleef.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "cases.h"
#include "loops.h"
#include "vesk_exports.h"

namespace {

using namespace bench;

enum Mode { kThroughput = 0, kLatency = 1 };

// "tput|3|1": mode, row, peer; the label of a benchmark and of a count.  The
// modes: "tput" throughput on the distinct inputs, "tput4k" on the repeated
// ones, "lat" latency on the distinct ones, "icount" the count.
std::string key(const char* mode, std::size_t row, int peer) {
  return std::string(mode) + "|" + std::to_string(row) + "|" + std::to_string(peer);
}

// How many calls one iteration of the benchmark `name` makes.
std::size_t calls_of(const std::string& name) {
  return name.rfind("tput4k|", 0) == 0 ? kRepeated : kInputs;
}

// --icount: one throughput pass per row and peer, counted by callgrind.  The
// counts of the empty functions give what the loop costs without a callee.
int count_instructions(const std::vector<Case>& cases) {
  std::vector<double> out(kInputs), out2(kInputs);
  for (std::size_t row = 0; row < cases.size(); ++row) {
    const Case& c = cases[row];
    for (int p = 0; p <= kPeers; ++p) {  // p == kPeers: the empty function
      const Peer peer = p < kPeers ? c.peers[p] : empty_peer(c.peers[kVesk].shape);
      if (peer.fn == nullptr) continue;
      throughput_pass(peer, c, kInputs, out.data(), out2.data());  // warm up
      const std::string label = key("icount", row, p);
      CALLGRIND_ZERO_STATS;
      throughput_pass(peer, c, kInputs, out.data(), out2.data());
      CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
  }
  return 0;
}

// Lines "icount|row|peer <total instructions>", as bench/run.sh writes them.
std::map<std::string, double> read_counts(const std::string& file) {
  std::map<std::string, double> counts;
  std::ifstream in(file);
  std::string label;
  double total;
  while (in >> label >> total) counts[label] = total;
  return counts;
}

// Keeps the fastest repetition of every benchmark, in CPU ns per call: the
// machine is shared, and other work only ever slows a repetition down.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const double t = run.GetAdjustedCPUTime() / static_cast<double>(calls_of(run.run_name.function_name));
      const auto [it, fresh] = ns.emplace(run.run_name.function_name, t);
      if (!fresh && t < it->second) it->second = t;
    }
    std::fputc('.', stderr);
  }
  std::map<std::string, double> ns;
};

// A figure, or "-" for one that was not measured (negative).
std::string cell(double v, const char* format) {
  if (v < 0.0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A ratio or a target: two decimals, three below 0.1.
std::string ratio_cell(double v) { return cell(v, v < 0.1 ? "%.3f" : "%.2f"); }

// The text with every '|' escaped, for a cell of a Markdown table.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char ch : s) {
    if (ch == '|') out += '\\';
    out += ch;
  }
  return out;
}

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

void print_table(const std::vector<Case>& cases, const std::map<std::string, double>& ns,
                 const std::map<std::string, double>& counts) {
  auto get = [](const std::map<std::string, double>& m, const std::string& k) {
    const auto it = m.find(k);
    return it == m.end() ? -1.0 : it->second;
  };
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  std::printf("\n%s; %s; glibc %s; SLEEF %d.%d.%d; compiler %s\n", date, cpu_model().c_str(),
              gnu_get_libc_version(), SLEEF_VERSION_MAJOR, SLEEF_VERSION_MINOR, SLEEF_VERSION_PATCHLEVEL,
              __VERSION__);
  std::printf("ns per call (CPU time, fastest repetition); ratio = vesk / glibc, lower is faster.\n"
              "distinct: throughput over %zu distinct seeded inputs (the primary figures); learned: over the\n"
              "first %zu of them, repeated, so that the branch predictor learns them; latency over the distinct\n"
              "inputs; instructions per call from callgrind over the distinct inputs, net of the same loop\n"
              "around an empty function.\n\n",
              kInputs, kRepeated);
  std::printf("| function | domain | distinct vesk / glibc / sleef (ns) | ratio | target | "
              "learned vesk / glibc / sleef (ns) | ratio | "
              "latency vesk / glibc / sleef (ns) | ratio | instructions vesk / glibc / sleef |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  for (std::size_t row = 0; row < cases.size(); ++row) {
    const Case& c = cases[row];
    double t[kPeers], r[kPeers], l[kPeers], n[kPeers];
    const double empty = get(counts, key("icount", row, kPeers));
    for (int p = 0; p < kPeers; ++p) {
      t[p] = get(ns, key("tput", row, p));
      r[p] = get(ns, key("tput4k", row, p));
      l[p] = get(ns, key("lat", row, p));
      const double total = get(counts, key("icount", row, p));
      n[p] = total >= 0.0 && empty >= 0.0 ? (total - empty) / static_cast<double>(kInputs) : -1.0;
    }
    auto ratio = [](const double* v) { return v[kVesk] > 0.0 && v[kGlibc] > 0.0 ? v[kVesk] / v[kGlibc] : -1.0; };
    const double tr = ratio(t), rr = ratio(r), lr = ratio(l);
    std::string target = c.target > 0.0 ? "<= " + ratio_cell(c.target) : "-";
    if (c.target > 0.0 && tr >= 0.0) target += tr <= c.target ? " met" : " MISSED";
    std::printf("| %s | %s | %s / %s / %s | %s | %s | %s / %s / %s | %s | %s / %s / %s | %s | %s / %s / %s |\n",
                c.function.c_str(), escaped(c.domain).c_str(), cell(t[0], "%.2f").c_str(),
                cell(t[1], "%.2f").c_str(), cell(t[2], "%.2f").c_str(), ratio_cell(tr).c_str(), target.c_str(),
                cell(r[0], "%.2f").c_str(), cell(r[1], "%.2f").c_str(), cell(r[2], "%.2f").c_str(),
                ratio_cell(rr).c_str(), cell(l[0], "%.2f").c_str(),
                cell(l[1], "%.2f").c_str(), cell(l[2], "%.2f").c_str(), ratio_cell(lr).c_str(),
                cell(n[0], "%.1f").c_str(), cell(n[1], "%.1f").c_str(), cell(n[2], "%.1f").c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string library = vesk_verify::default_library_path();
  std::string icount_file;
  bool icount = false;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--icount") icount = true;
    else if (a.rfind("--library=", 0) == 0) library = a.substr(10);
    else if (a.rfind("--icount-file=", 0) == 0) icount_file = a.substr(14);
    else rest.push_back(argv[i]);
  }
  const std::vector<Case> cases = make_cases(library.c_str());
  if (icount) return count_instructions(cases);

  std::vector<double> out(kInputs), out2(kInputs);
  for (std::size_t row = 0; row < cases.size(); ++row) {
    for (int p = 0; p < kPeers; ++p) {
      const Case* c = &cases[row];
      const Peer peer = c->peers[p];
      if (peer.fn == nullptr) continue;
      for (const auto& [mode, n] : {std::pair{"tput", kInputs}, std::pair{"tput4k", kRepeated}}) {
        benchmark::RegisterBenchmark(key(mode, row, p).c_str(), [c, peer, n, &out, &out2](benchmark::State& s) {
          for (auto _ : s) {
            throughput_pass(peer, *c, n, out.data(), out2.data());
            benchmark::ClobberMemory();
          }
        });
      }
      benchmark::RegisterBenchmark(key("lat", row, p).c_str(), [c, peer](benchmark::State& s) {
        for (auto _ : s) benchmark::DoNotOptimize(latency_pass(peer, *c, kInputs));
      });
    }
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::fputc('\n', stderr);
  print_table(cases, collector.ns, icount_file.empty() ? std::map<std::string, double>{} : read_counts(icount_file));
  return 0;
}
