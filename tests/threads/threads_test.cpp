// Many threads evaluating the same inputs get exactly the single-thread bits.
//
// Every math export of libvesk.so runs over a fixed vector set once on the
// main thread; then 8 threads, started together, evaluate the same set 3
// times each, and every result must equal the single-thread one bit for bit.
// Built with -fsanitize=thread (tests/threads/run_tsan.sh) it also shows that
// the exports share no writable data.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "vector_set.h"
#include "vesk_exports.h"

namespace {
// For the sanitizer's own check: two threads write one object unguarded.
long g_shared = 0;
int race() {
  std::thread a([] { for (int i = 0; i < 1000; ++i) g_shared = g_shared + 1; });
  std::thread b([] { for (int i = 0; i < 1000; ++i) g_shared = g_shared + 1; });
  a.join();
  b.join();
  std::printf("raced: %ld\n", g_shared);
  return 0;
}
}  // namespace

// Usage: vesk_threads_test [LIBRARY]   or   vesk_threads_test --race (a
// deliberate data race, which ThreadSanitizer must report)
int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--race") return race();
  const vesk_verify::Exports e = vesk_verify::load_from_args_or_exit(argc, argv);
  const auto v = vesk_verify::make_vector_set(20000, 7);
  const size_t n = vesk_verify::result_count(v);
  std::vector<uint64_t> single(n);
  vesk_verify::evaluate_all(e, v, single.data());

  constexpr int kThreads = 8, kRounds = 3;
  std::vector<std::vector<uint64_t>> got(kThreads, std::vector<uint64_t>(n));
  std::vector<size_t> differ(kThreads, 0);
  std::atomic<int> ready{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      ++ready;
      while (ready < kThreads) std::this_thread::yield();  // start together
      for (int r = 0; r < kRounds; ++r) {
        vesk_verify::evaluate_all(e, v, got[t].data());
        for (size_t i = 0; i < n; ++i) differ[t] += got[t][i] != single[i];
      }
    });
  for (auto& t : ts) t.join();
  size_t total = 0;
  for (int t = 0; t < kThreads; ++t) total += differ[t];
  std::printf("%zu results x %d threads x %d rounds compared with one thread: %zu differ\n", n, kThreads, kRounds,
              total);
  return total == 0 && n > 0 ? 0 : 1;
}
