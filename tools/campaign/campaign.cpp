// Differential campaign: every math export of a built libvesk.so against
// independent references, bit for bit.
//
//   vesk_campaign [--long] [--functions exp,pow,...] [--ranges TEXT]
//                 [--threads N] [--seed N] [--scale X] [--lib PATH]
//                 [--parts scalar,array] [--array-lib PATH]
//                 [--array-levels scalar,sse2,avx2|scalar,asimd|lanes] [--array-scale X]
//   vesk_campaign --replay sin:417D0B3060000000 [--replay pow:X:Y ...]
//
// Quick mode (the default) runs a few hundred thousand inputs per function;
// --long runs at least 10^8 per function and, for every one-argument
// function, all 2^32 float32 values widened to binary64, on every core with
// progress on stderr.  The references: Java's StrictMath for exp, log, pow,
// sin, cos and atan, the machine's IEEE square root and floor, fmod for the
// exact remainder of mod; where the library deliberately differs from its
// reference (NaN results, the fast paths of pow, the cosine kernel window)
// the library's own rule decides.  Exit status 0: no input differs; 1: some
// input differs; 2: the run could not be made.
//
// The array part (array_part.h) then runs every export of libvesk-array.so
// (--array-lib, default this build's) at every level this processor has on
// the same ranges and on the bands of every lane kernel's rare inputs, at
// least 10^7 elements per function and level (10^9 with --long, times
// --scale and --array-scale), each element against the scalar export of
// --lib.  --parts picks the parts (default both); --ranges applies to the
// scalar part only.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "array_part.h"
#include "bits.h"
#include "inputs.h"
#include "reference.h"
#include "strict_math.h"
#include "vesk_exports.h"

namespace vesk_campaign {
namespace {

using vesk_verify::Exports;

using vesk_test::bits;
using vesk_test::val;

// The table drives both normal runs and replay. Code refers to an entry by its index, and that
// index also enters the random seed in run_task, so reordering entries changes the inputs a given
// --seed draws.
struct Function {
  const char* name;
  int arity;
  // The order matters: check() reads ref[k] as the results of the k-th name here, so for sincos
  // ref[0] holds sines and ref[1] cosines.
  std::vector<const char*> java;  // StrictMath functions it needs
};

const Function kFunctions[] = {
    {"pi", 0, {}},         {"exp", 1, {"exp"}}, {"log", 1, {"log"}}, {"pow", 2, {"pow"}},
    {"sqrt", 1, {}},       {"sin", 1, {"sin"}}, {"cos", 1, {"cos"}}, {"sincos", 1, {"sin", "cos"}},
    {"atan", 1, {"atan"}}, {"abs", 1, {}},      {"floor", 1, {}},    {"mod", 2, {}},
};

struct Options {
  bool long_mode = false;
  std::vector<std::string> functions;
  // Matched as a case-sensitive substring of the range name; empty keeps every range.
  std::string range_filter;
  // 0 lets Campaign::threads() choose: 2 in quick mode, the hardware's thread count in long mode.
  unsigned threads = 0;
  uint64_t seed = 20261222;
  double scale = 1.0;
  std::string lib = vesk_verify::default_library_path();
  std::string java = vesk_oracle::configured_java();
  std::string jar = vesk_oracle::configured_jar();
  int show = 5;
  bool expect_faults = false;  // self-test: every function must differ somewhere
  std::vector<std::string> replay;  // "fn:x[:y]" in hex: check these inputs only, verbosely
  bool scalar_part = true, array_part = true;
  std::string array_lib = default_array_library_path();
  std::vector<std::string> array_levels;  // empty: every level this processor has
  double array_scale = 1.0;  // the array part's sizes, times --scale
};

// One failed comparison, kept for the report. The accepted results run from expected to upto when
// upto is the larger; y is 0 for one-argument functions.
struct Difference {
  uint64_t x, y, expected, upto, actual;
  Source source;
  std::string note;
};

// Counts comparisons, not inputs: one sincos input adds four. Each task fills its own Stats, which
// worker() then adds to the shared entry for the function and range.
struct Stats {
  uint64_t compared = 0, differ = 0, by_rule = 0;
  uint64_t window = 0, window_java_differs = 0;  // decided by the cosine-kernel window rule
  uint64_t window_several = 0;  // of those, results that the reduction's bound leaves more than one of
  std::vector<Difference> first;
};

// A unit of work that one worker takes whole. The chunk number counts blocks of 2^20 inputs in a
// float32 range and of 2^16 in the others; count is smaller than a block only for the last chunk.
struct Task {
  size_t fn;     // index into kFunctions
  // The position is counted among the ranges that the --ranges filter kept, not among all the
  // ranges of the function.
  size_t range;  // index into the function's ranges
  uint64_t chunk, count;
};

// Owns one run. run() hands over to replay() or goes through run_scalar() and the array part. In
// the scalar part plan() cuts the ranges into tasks, workers claim them and merge their Stats, and
// report() prints once all workers have joined. What the threads share is either filled before
// they start, atomic, or guarded by mu_.
class Campaign {
 public:
  Campaign(Options o, Exports e) : opt_(std::move(o)), ex_(e) {}
  int run();

 private:
  void plan();
  void worker();
  // The java map belongs to the calling thread and outlives the task, so its StrictMath processes
  // serve later tasks too.
  void run_task(const Task& t, std::map<std::string, std::unique_ptr<vesk_oracle::StrictMathProcess>>& java, Stats& st);
  bool java_results(std::map<std::string, std::unique_ptr<vesk_oracle::StrictMathProcess>>& java, const char* fn,
                    const Batch& b, std::vector<uint64_t>* out);
  void check(size_t fn, const Batch& b, size_t i, const std::vector<std::vector<uint64_t>>& ref, Stats& st);
  void record(Stats& st, uint64_t x, uint64_t y, Expected e, uint64_t actual, std::string note = "");
  void progress_loop();
  uint64_t report();  // the scalar part's rows and differences; returns its differing count
  int run_scalar();
  unsigned threads() const {
    return opt_.threads != 0 ? opt_.threads : (opt_.long_mode ? std::max(1u, std::thread::hardware_concurrency()) : 2u);
  }
  int replay();

  Options opt_;
  Exports ex_;
  bool have_java_ = false;
  std::vector<size_t> fns_;                       // selected, exported functions
  // Filled by plan() before any thread starts and not resized afterwards, since tasks refer to
  // ranges by position.
  std::map<size_t, std::vector<Range>> ranges_;   // per function
  std::vector<Task> tasks_;
  // Index of the next unclaimed task. It runs past tasks_.size() at the end, as each worker takes
  // one index too many before it stops.
  std::atomic<size_t> next_{0};
  // Guards stats_ and failure_ while the workers run.
  std::mutex mu_;
  // Keyed by function index and range index. Entries appear when first looked up, so a range
  // without tasks reads as all zeros.
  std::map<std::pair<size_t, size_t>, Stats> stats_;
  std::map<size_t, std::atomic<uint64_t>> done_;  // inputs finished per function
  std::map<size_t, uint64_t> total_;
  std::atomic<bool> finished_{false};
  // Makes the workers stop before their next task; a task already under way elsewhere still
  // finishes.
  std::atomic<bool> failed_{false};
  std::string failure_;
  // pi has no inputs, hence no task and no Stats, so its result is kept apart and joined to the
  // exit status in run_scalar().
  bool failed_pi_ = false;
  const char* echo_ = nullptr;  // replay: the function whose every comparison is printed
};

// Splits each kept range into tasks and sets up the counters the progress loop reads. It must run
// after fns_ is complete and before the threads start.
void Campaign::plan() {
  const uint64_t chunk = 1 << 16;
  for (size_t fi : fns_) {
    auto rs = ranges_for(kFunctions[fi].name, opt_.long_mode);
    std::vector<Range> kept;
    for (auto& r : rs)
      if (opt_.range_filter.empty() || r.name.find(opt_.range_filter) != std::string::npos) kept.push_back(std::move(r));
    ranges_[fi] = std::move(kept);
    uint64_t total = 0;
    for (size_t ri = 0; ri < ranges_[fi].size(); ++ri) {
      Range& r = ranges_[fi][ri];
      // Drawn and float32 ranges state their size in count; a fixed range is as long as its list.
      uint64_t n = r.draw || r.float32 ? r.count : r.fixed.size();
      // Only drawn ranges scale, rounded to the nearest whole input: a count of 100000 at scale
      // 0.25 becomes 25000. Fixed lists and float32 sweeps run in full at any scale.
      if (r.draw) n = static_cast<uint64_t>(static_cast<double>(n) * opt_.scale + 0.5);
      // These block sizes must agree with the shifts by 20 and 16 in run_task, which turn a chunk
      // number back into a start position.
      const uint64_t per = r.float32 ? (uint64_t{1} << 20) : chunk;
      // With n = 150000 and per = 65536 this makes chunks 0, 1 and 2 of 65536, 65536 and 18928
      // inputs. An n of 0 makes no task.
      for (uint64_t c = 0; c * per < n; ++c) tasks_.push_back({fi, ri, c, std::min(per, n - c * per)});
      total += n;
    }
    total_[fi] = total;
    // An atomic can be neither copied nor moved, so it is built in place. Creating every entry
    // here means the threads only look entries up and do not insert.
    done_.try_emplace(fi, 0);
  }
  // The costly functions first, so the threads finish together.
  auto cost = [](const Task& t) {
    const std::string n = kFunctions[t.fn].name;
    return n == "sin" || n == "cos" || n == "sincos" || n == "pow" ? 0 : 1;
  };
  // A stable sort keeps the planned order of functions, ranges and chunks within each cost group.
  std::stable_sort(tasks_.begin(), tasks_.end(), [&](const Task& a, const Task& b) { return cost(a) < cost(b); });
}

// Evaluates the batch with one StrictMath function, starting that process on first use and keeping
// it in the caller's map. On failure it stores the reason, sets failed_ and returns false, and the
// caller must drop the batch.
bool Campaign::java_results(std::map<std::string, std::unique_ptr<vesk_oracle::StrictMathProcess>>& java, const char* fn,
                            const Batch& b, std::vector<uint64_t>* out) {
  auto& js = java[fn];
  if (!js) {
    js = std::make_unique<vesk_oracle::StrictMathProcess>();
    std::string err;
    if (!js->start(fn, &err, opt_.java, opt_.jar)) {
      // Several workers can fail at once, so the message is written under the lock. It is set
      // before failed_, and run_scalar() reads it only after joining the workers.
      std::lock_guard<std::mutex> g(mu_);
      failure_ = err;
      failed_ = true;
      return false;
    }
  }
  if (!js->eval(b.xs, b.ys, out)) {
    std::lock_guard<std::mutex> g(mu_);
    failure_ = std::string("the StrictMath process for ") + fn + " failed";
    failed_ = true;
    return false;
  }
  return true;
}

// Every comparison, in campaign and replay alike, ends here. It counts the result, and stores the
// details only for a mismatch and only up to opt_.show of them.
void Campaign::record(Stats& st, uint64_t x, uint64_t y, Expected e, uint64_t actual, std::string note) {
  if (echo_ != nullptr)
    std::printf("%s(0x%016" PRIX64 ", 0x%016" PRIX64 ")%s%s: expected 0x%016" PRIX64 " (%s), actual 0x%016" PRIX64 ": %s\n",
                echo_, x, y, note.empty() ? "" : " ", note.c_str(), e.bits, source_name(e.source), actual,
                e.admits(actual) ? "same" : "DIFFERENT");
  if (echo_ != nullptr && e.upto > e.bits) std::printf("  (or up to 0x%016" PRIX64 ")\n", e.upto);
  ++st.compared;
  // Counted before the match test, so the "by rule" column includes matching and differing
  // results.
  if (e.source == Source::kRule || e.source == Source::kModel) ++st.by_rule;
  if (e.admits(actual)) return;
  ++st.differ;
  if (st.first.size() < static_cast<size_t>(opt_.show))
    st.first.push_back({x, y, e.bits, e.upto, actual, e.source, std::move(note)});
}

// Calls the export for input i of the batch and compares it with the expected result for that
// function. The ref lists must be in the order of the function's java entry; they are empty for
// functions checked without StrictMath.
void Campaign::check(size_t fn, const Batch& b, size_t i, const std::vector<std::vector<uint64_t>>& ref, Stats& st) {
  const uint64_t x = b.xs[i];
  const double xv = val(x);
  const std::string name = kFunctions[fn].name;
  if (name == "exp") return record(st, x, 0, expect_exp(x, ref[0][i]), bits(ex_.Exp(xv)));
  if (name == "log") return record(st, x, 0, expect_log(x, ref[0][i]), bits(ex_.Log(xv)));
  if (name == "atan") return record(st, x, 0, expect_atan(x, ref[0][i]), bits(ex_.Atan(xv)));
  // The window rule, and how often StrictMath's kernel gives other bits there.
  auto trig = [&st](uint64_t xb, bool cosine, uint64_t java) {
    const Expected e = expect_sincos(xb, cosine, java);
    // For sincos the sine and the cosine of one input each pass through here, so a single input
    // can add two to the window counts.
    if (e.source == Source::kModel) {
      ++st.window;
      // The bool adds 1 when StrictMath's own result falls outside what the rule accepts. This is
      // a statistic only and does not count as a difference.
      st.window_java_differs += !e.admits(java);
      st.window_several += e.upto > e.bits;
    }
    return e;
  };
  if (name == "sin") return record(st, x, 0, trig(x, false, ref[0][i]), bits(ex_.Sin(xv)));
  if (name == "cos") return record(st, x, 0, trig(x, true, ref[0][i]), bits(ex_.Cos(xv)));
  if (name == "sqrt") return record(st, x, 0, expect_sqrt(x), bits(ex_.Sqrt(xv)));
  if (name == "floor") return record(st, x, 0, expect_floor(x), bits(ex_.Floor(xv)));
  if (name == "abs") return record(st, x, 0, expect_abs(x), bits(ex_.Abs(xv)));
  if (name == "pow") return record(st, x, b.ys[i], expect_pow(x, b.ys[i], ref[0][i]), bits(ex_.Power(xv, val(b.ys[i]))));
  if (name == "mod") return record(st, x, b.ys[i], expect_mod(x, b.ys[i]), bits(ex_.Mod(xv, val(b.ys[i]))));
  // Four comparisons per input: sine and cosine against the reference, then each against the
  // single function's result. The last two carry kRule, so they also raise the "by rule" count.
  if (name == "sincos") {
    double s = 0, c = 0;
    ex_.SinCos(xv, &s, &c);
    record(st, x, 0, trig(x, false, ref[0][i]), bits(s), "sine");
    record(st, x, 0, trig(x, true, ref[1][i]), bits(c), "cosine");
    // and exactly the bits of the single functions
    record(st, x, 0, {bits(ex_.Sin(xv)), Source::kRule}, bits(s), "sine vs Sin");
    record(st, x, 0, {bits(ex_.Cos(xv)), Source::kRule}, bits(c), "cosine vs Cos");
  }
}

// Builds the task's batch, fetches the reference results for the whole batch, then checks element
// by element. The inputs depend only on the task and the options, not on which thread runs it or
// when.
void Campaign::run_task(const Task& t, std::map<std::string, std::unique_ptr<vesk_oracle::StrictMathProcess>>& java, Stats& st) {
  const Range& r = ranges_[t.fn][t.range];
  Batch b;
  if (r.float32) {
    // The start is an index into the 2^32 float32 patterns: chunk 3 starts at 3 * 2^20 = 3145728.
    float32_block(t.chunk << 20, t.count, b);
  } else if (r.draw) {
    // A seed per (run seed, function, range, chunk): any chunk replays alone.
    Rng rng(opt_.seed ^ (0x9E3779B97F4A7C15ull * (t.fn + 1)) ^ (0xC2B2AE3D27D4EB4Full * (t.range + 1)) ^
            (0x165667B19E3779F9ull * (t.chunk + 1)));
    // The seed above uses each index plus one, so that index 0 still changes it. Thread count and
    // scheduling do not enter it, so a full chunk gets the same seed and count at any --scale that
    // includes it.
    r.draw(rng, t.count, b);
  } else {
    // Chunk 2 of a fixed list starts at element 131072. plan() limited count to what is left of
    // the list, so at + count stays within it.
    const uint64_t at = t.chunk << 16;
    b.xs.assign(r.fixed.xs.begin() + static_cast<ptrdiff_t>(at), r.fixed.xs.begin() + static_cast<ptrdiff_t>(at + t.count));
    if (!r.fixed.ys.empty())
      b.ys.assign(r.fixed.ys.begin() + static_cast<ptrdiff_t>(at), r.fixed.ys.begin() + static_cast<ptrdiff_t>(at + t.count));
  }
  std::vector<std::vector<uint64_t>> ref;
  for (const char* j : kFunctions[t.fn].java) {
    ref.emplace_back();
    // The batch is abandoned before any comparison, so st stays empty and done_ does not move.
    // failed_ is already set and ends the run.
    if (!java_results(java, j, b, &ref.back())) return;
  }
  for (size_t i = 0; i < b.size(); ++i) check(t.fn, b, i, ref, st);
  // Added once per task and in inputs, the same unit as total_, so progress moves in whole chunks.
  done_.at(t.fn) += b.size();
}

void Campaign::worker() {
  // One set of processes per thread, so the threads need no lock around eval(). They are released
  // when the worker returns.
  std::map<std::string, std::unique_ptr<vesk_oracle::StrictMathProcess>> java;
  while (!failed_) {
    // The atomic increment gives each index to exactly one worker.
    const size_t k = next_++;
    if (k >= tasks_.size()) break;
    // Counting into a local Stats means the lock is taken once per task instead of once per
    // comparison.
    Stats local;
    run_task(tasks_[k], java, local);
    std::lock_guard<std::mutex> g(mu_);
    Stats& s = stats_[{tasks_[k].fn, tasks_[k].range}];
    s.compared += local.compared;
    s.differ += local.differ;
    s.by_rule += local.by_rule;
    s.window += local.window;
    s.window_java_differs += local.window_java_differs;
    s.window_several += local.window_several;
    // The limit applies again across the tasks of a range. When more differ than are shown, which
    // ones appear depends on the order in which tasks finish.
    for (auto& d : local.first)
      if (s.first.size() < static_cast<size_t>(opt_.show)) s.first.push_back(std::move(d));
  }
}

void Campaign::progress_loop() {
  const auto start = std::chrono::steady_clock::now();
  while (!finished_) {
    // 100 waits of 100 ms put about 10 s between lines, while finished_ is seen within about 100
    // ms, so the final join does not wait out the whole interval.
    for (int i = 0; i < 100 && !finished_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (finished_) break;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint64_t all = 0, all_total = 0;
    std::string line;
    for (size_t fi : fns_) {
      const uint64_t d = done_.at(fi), t = total_.at(fi);
      all += d;
      all_total += t;
      char buf[96];
      // A function whose ranges were all filtered out has a total of 0 and shows as 100% instead
      // of dividing by zero.
      std::snprintf(buf, sizeof buf, " %s %.1f%%", kFunctions[fi].name, t ? 100.0 * static_cast<double>(d) / static_cast<double>(t) : 100.0);
      line += buf;
    }
    const double rate = static_cast<double>(all) / secs;
    const double eta = rate > 0 ? static_cast<double>(all_total - all) / rate : 0;
    std::fprintf(stderr, "[%6.0fs] %.3g inputs, %.3g/s, about %.0f s left:%s\n", secs, static_cast<double>(all), rate, eta,
                 line.c_str());
  }
}

std::string hex(uint64_t b) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016" PRIX64, b);
  return buf;
}

// Runs after all workers have joined, so it reads stats_ without the lock. Rows and per-function
// sums come first, the stored differences in a second pass below the table.
uint64_t Campaign::report() {
  uint64_t differ = 0;
  for (size_t fi : fns_) {
    Stats sum;
    for (size_t ri = 0; ri < ranges_[fi].size(); ++ri) {
      const Stats& s = stats_[{fi, ri}];
      std::printf("%-7s %-44s %12" PRIu64 " %8" PRIu64 " %11" PRIu64 "\n", kFunctions[fi].name,
                  ranges_[fi][ri].name.c_str(), s.compared, s.differ, s.by_rule);
      sum.compared += s.compared;
      sum.differ += s.differ;
      sum.by_rule += s.by_rule;
      sum.window += s.window;
      sum.window_java_differs += s.window_java_differs;
      sum.window_several += s.window_several;
    }
    std::printf("%-7s %-44s %12" PRIu64 " %8" PRIu64 " %11" PRIu64 "\n", kFunctions[fi].name, "(all)",
                sum.compared, sum.differ, sum.by_rule);
    differ += sum.differ;
    if (sum.window != 0)
      std::printf("%-7s cosine kernel window (reduced |x| with high word 0x3FE90000, low word not 0): %" PRIu64
                  " results by the library's rule, StrictMath differs on %" PRIu64
                  " of them; %" PRIu64 " admit more than one result within the reduction's bound\n",
                  kFunctions[fi].name, sum.window, sum.window_java_differs, sum.window_several);
  }
  for (size_t fi : fns_)
    for (size_t ri = 0; ri < ranges_[fi].size(); ++ri)
      for (const Difference& d : stats_[{fi, ri}].first) {
        const Function& f = kFunctions[fi];
        std::string args = hex(d.x);
        if (f.arity == 2) args += ", " + hex(d.y);
        // When more than one result is accepted, both ends of the interval are shown.
        const std::string expected = hex(d.expected) + (d.upto > d.expected ? " .. " + hex(d.upto) : "");
        std::printf("DIFFER %s(%s) [%s]%s%s: expected %s (%s), actual %s\n", f.name, args.c_str(),
                    ranges_[fi][ri].name.c_str(), d.note.empty() ? "" : " ", d.note.c_str(), expected.c_str(),
                    source_name(d.source), hex(d.actual).c_str());
      }
  return differ;
}

// Checks the inputs named on the command line, printing every comparison.
int Campaign::replay() {
  if (!init_reference()) return 2;
  std::map<std::string, std::unique_ptr<vesk_oracle::StrictMathProcess>> java;
  uint64_t differ = 0;
  for (const std::string& r : opt_.replay) {
    // For "sin:417D0B3060000000" c1 is 3 and c2 is npos; the length computed from npos is then
    // huge, and substr cuts it to the rest of the text. For "pow:X:Y" c2 is the second colon and
    // ends x.
    const size_t c1 = r.find(':'), c2 = r.find(':', c1 + 1);
    const std::string name = r.substr(0, c1);
    // The table's size stands for "not found" and is tested below.
    size_t fi = std::size(kFunctions);
    for (size_t k = 0; k < std::size(kFunctions); ++k)
      if (name == kFunctions[k].name) fi = k;
    // pi is refused as well, since it has no input to replay.
    if (fi == std::size(kFunctions) || c1 == std::string::npos || kFunctions[fi].arity == 0) {
      std::fprintf(stderr, "vesk_campaign: cannot replay %s\n", r.c_str());
      return 2;
    }
    Batch b;
    const uint64_t x = std::strtoull(r.substr(c1 + 1, c2 - c1 - 1).c_str(), nullptr, 16);
    if (kFunctions[fi].arity == 2) b.add(x, std::strtoull(r.substr(c2 + 1).c_str(), nullptr, 16));
    else b.add(x);
    std::vector<std::vector<uint64_t>> ref;
    for (const char* j : kFunctions[fi].java) {
      ref.emplace_back();
      if (!java_results(java, j, b, &ref.back())) return 2;
    }
    Stats st;
    // Setting echo_ makes record() print each comparison, matching ones included.
    echo_ = kFunctions[fi].name;
    check(fi, b, 0, ref, st);
    differ += st.differ;
  }
  return differ == 0 ? 0 : 1;
}

// The scalar part: 0, 1 (some input differs) or 2; its rows printed.
int Campaign::run_scalar() {
  // Without Java only the functions that need StrictMath are skipped. A skip does not change the
  // exit status.
  have_java_ = vesk_oracle::available(opt_.java, opt_.jar);
  for (size_t fi = 0; fi < std::size(kFunctions); ++fi) {
    const Function& f = kFunctions[fi];
    if (!opt_.functions.empty() && std::find(opt_.functions.begin(), opt_.functions.end(), f.name) == opt_.functions.end())
      continue;
    if (!f.java.empty() && !have_java_) {
      std::printf("skipped: %s (no Java runtime for the StrictMath reference)\n", f.name);
      continue;
    }
    if (f.arity == 0) {
      const uint64_t got = bits(ex_.getPi());
      std::printf("pi: %s, expected 0x400921FB54442D18: %s\n", hex(got).c_str(),
                  got == 0x400921FB54442D18 ? "same" : "DIFFERENT");
      if (got != 0x400921FB54442D18) failed_pi_ = true;
      continue;
    }
    fns_.push_back(fi);
  }
  // Checked before planning, because the expected values of every later comparison would otherwise
  // rest on a model that failed its own check.
  if (!init_reference()) {
    std::fprintf(stderr, "vesk_campaign: the reduction model fails its own check\n");
    return 2;
  }
  plan();
  std::printf("%zu tasks on %u threads\n", tasks_.size(), threads());
  std::fflush(stdout);
  std::thread progress;
  // Quick runs show progress only when stderr is a terminal, which keeps redirected output short.
  if (opt_.long_mode || isatty(2)) progress = std::thread([this] { progress_loop(); });
  std::vector<std::thread> ts;
  for (unsigned i = 0; i < threads(); ++i) ts.emplace_back([this] { worker(); });
  for (auto& t : ts) t.join();
  // Set only after the workers are joined and before joining the progress thread, whose loop ends
  // on this flag; without it that join would not return.
  finished_ = true;
  if (progress.joinable()) progress.join();
  if (failed_) {
    std::fprintf(stderr, "vesk_campaign: %s\n", failure_.c_str());
    return 2;
  }
  const uint64_t differ = report();
  return differ != 0 || failed_pi_ ? 1 : 0;
}

// Replay replaces both parts. Otherwise the array part runs even when the scalar part found
// differences, but not when the scalar part could not be made.
int Campaign::run() {
  if (!opt_.replay.empty()) return replay();
  std::printf("library: %s\n", opt_.lib.c_str());
  std::printf("mode: %s, seed %" PRIu64 ", scale %g\n", opt_.long_mode ? "long" : "quick", opt_.seed, opt_.scale);
  const auto start = std::chrono::steady_clock::now();
  std::printf("%-7s %-44s %12s %8s %11s\n", "fn", "range", "compared", "differ", "by rule");
  int status = 0;
  if (opt_.scalar_part) {
    status = run_scalar();
    if (status == 2) return 2;
  }
  uint64_t differ = 0;
  // A wrong pi is not in stats_, so it fails the status without adding to this count.
  for (const auto& [k, s] : stats_) differ += s.differ;
  if (opt_.array_part) {
    ArrayOptions a;
    a.lib = opt_.array_lib;
    a.functions = opt_.functions;
    a.levels = opt_.array_levels;
    a.long_mode = opt_.long_mode;
    // The two factors multiply: --scale 0.5 with --array-scale 0.1 gives 0.05.
    a.scale = opt_.scale * opt_.array_scale;
    a.seed = opt_.seed;
    a.threads = threads();
    a.show = opt_.show;
    ArrayTotals t;
    if (!run_array_part(a, ex_, &t)) return 2;
    differ += t.differ;
    if (t.differ != 0) status = 1;
  }
  std::printf("%s: %" PRIu64 " differing result%s\n", status == 0 ? "PASS" : "FAIL", differ, differ == 1 ? "" : "s");
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("time: %.1f s\n", secs);
  // Here the exit status is turned round: 0 means that pi and every function in fns_ differed.
  // Skipped functions are not in fns_ and are not required; array results do not count.
  if (opt_.expect_faults) {
    // Against the faulty stand-in: every function the scalar part checked
    // must have differed.
    bool all = true;
    for (size_t fi : fns_) {
      uint64_t d = 0;
      for (size_t ri = 0; ri < ranges_[fi].size(); ++ri) d += stats_[{fi, ri}].differ;
      if (d == 0) {
        std::printf("NOT DETECTED: the fault in %s\n", kFunctions[fi].name);
        all = false;
      }
    }
    if (!failed_pi_) std::printf("NOT DETECTED: the fault in pi\n");
    std::printf("%s\n", all && failed_pi_ ? "every fault detected" : "some fault went undetected");
    return all && failed_pi_ ? 0 : 1;
  }
  return status;
}

}  // namespace
}  // namespace vesk_campaign

namespace {
// "a,b,c" as its non-empty parts.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> v;
  // "exp,,pow" gives p = 0, 4, 5 and then 9, which ends the loop; at p = 4 the comma is found at
  // once, so the empty part is dropped. min() turns npos into the end of the text for the last
  // part.
  for (size_t p = 0; p <= s.size();) {
    const size_t q = std::min(s.find(',', p), s.size());
    if (q > p) v.push_back(s.substr(p, q - p));
    p = q + 1;
  }
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace vesk_campaign;
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference, so taking a value also moves the loop past it. A missing value ends
    // the program with status 2.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vesk_campaign: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--long") o.long_mode = true;
    else if (a == "--quick") o.long_mode = false;
    else if (a == "--functions") o.functions = split(next()); else if (a == "--ranges") o.range_filter = next();
    else if (a == "--threads") o.threads = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
    else if (a == "--seed") o.seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--scale") o.scale = std::strtod(next().c_str(), nullptr);
    else if (a == "--lib") o.lib = next();
    else if (a == "--java") o.java = next();
    else if (a == "--jar") o.jar = next();
    else if (a == "--show") o.show = std::atoi(next().c_str());
    else if (a == "--expect-faults") o.expect_faults = true;
    else if (a == "--replay") o.replay.push_back(next());
    else if (a == "--parts") {
      const std::vector<std::string> ps = split(next());
      o.scalar_part = std::find(ps.begin(), ps.end(), "scalar") != ps.end();
      o.array_part = std::find(ps.begin(), ps.end(), "array") != ps.end();
      // Each accepted word may appear once: "scalar,foo" and "scalar,scalar" both have two parts
      // but set one flag, so the counts disagree. An empty list would give 0 = 0 and needs its own
      // test.
      if (ps.size() != static_cast<size_t>(o.scalar_part) + static_cast<size_t>(o.array_part) || ps.empty()) {
        std::fprintf(stderr, "vesk_campaign: --parts takes scalar, array or both\n");
        return 2;
      }
    } else if (a == "--array-lib") o.array_lib = next();
    else if (a == "--array-levels") o.array_levels = split(next());
    else if (a == "--array-scale") o.array_scale = std::strtod(next().c_str(), nullptr);
    else {
      std::fprintf(stderr,
                   "usage: vesk_campaign [--long] [--functions exp,log,...] [--ranges TEXT] [--threads N]\n"
                   "                     [--seed N] [--scale X] [--show N] [--lib libvesk.so] [--java PATH] [--jar PATH]\n"
                   "                     [--parts scalar,array] [--array-lib libvesk-array.so]\n"
                   "                     [--array-levels scalar,sse2,avx2|scalar,asimd|lanes] [--array-scale X]\n"
                   "                     [--expect-faults] [--replay fn:X[:Y] ...]\n");
      return 2;
    }
  }
  Campaign c(o, vesk_verify::load_or_exit(o.lib));
  return c.run();
}
