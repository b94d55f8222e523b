// vesk_lanes_bench: ns per element of the exp, log and power lane kernels at 2
// and 4 lanes (rare lanes answered by the scalar export) next to the scalar
// exports, glibc's scalar functions, SLEEF's Sleef_*d4_u10avx2 and libmvec's
// _ZGVdN4v_*, in one run.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON
//         -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOLS=OFF      (one command)
//   cmake --build build/bench --target vesk_lanes_bench
//   build/bench/bench/lanes/vesk_lanes_bench [rounds]      (11 rounds by default)
//
// Each row is timed on 10^6 random inputs (no pattern a branch predictor could
// learn) and on 4096 inputs repeated; the rounds interleave the peers and the
// median round counts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "loops.h"
#include "vesk.h"

namespace {

using namespace lanes_bench;

// Times the exp, log and power lane loops against scalar and library peers, and checks that the
// lane loops reproduce the scalar export bit for bit. Each row holds its inputs and its peers
// behind one call signature, so a single timing routine serves one- and two-argument functions.
// For each row, main fills a reference with the scalar loop, compares the lane loops with it,
// times the peers at both sizes and prints figures and ratios. A mismatch ends the run with status
// 1 once that row is printed.
double now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return 1e9 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec);
}

// run is handed both input arrays whatever the function; the one-argument adapters ignore the
// second. avx2 marks peers that must not be called without processor support.
struct Peer {
  const char* name;
  std::function<void(const double*, const double*, double*, std::size_t)> run;
  bool avx2;
};

// scalar supplies the reference results and n4 the rare-lane count; the timed calls go through
// peers instead.
struct Row {
  const char* name;
  std::vector<double> x, y;
  std::vector<Peer> peers;
  std::function<std::size_t(const double*, const double*, double*, std::size_t)> n4;  // counts rare lanes
  std::function<void(const double*, const double*, double*, std::size_t)> scalar;
};

// Median ns per element of each peer over the rounds, on the first n inputs,
// each pass going over `total` elements (the n inputs again and again).
std::vector<double> time_peers(const Row& row, std::size_t n, std::size_t total, int rounds, bool avx2) {
  std::vector<double> out(n);
  // One sample list per peer, in the order of row.peers, so the medians can be matched to names by
  // index.
  std::vector<std::vector<double>> t(row.peers.size());
  // Peers take turns within a round, so a slow change in clock speed or machine load falls on all
  // of them rather than on one.
  for (int round = 0; round < rounds; ++round)
    for (std::size_t p = 0; p < row.peers.size(); ++p) {
      if (row.peers[p].avx2 && !avx2) continue;
      const double start = now_ns();
      // Whole passes until at least total elements are done: n = 4096 with total = 1000000 takes
      // 245 passes.
      for (std::size_t done = 0; done < total; done += n)
        row.peers[p].run(row.x.data(), row.y.data(), out.data(), n);
      t[p].push_back((now_ns() - start) / static_cast<double>(total));
    }
  std::vector<double> med;
  for (auto& v : t) {
    // A skipped peer has no samples. NAN keeps its place in the result, and the median below would
    // otherwise index an empty vector.
    if (v.empty()) {
      med.push_back(NAN);
      continue;
    }
    std::sort(v.begin(), v.end());
    // With 11 samples this is index 5, the middle one; with an even count it is the upper of the
    // two middle ones.
    med.push_back(v[v.size() / 2]);
  }
  return med;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
  // One flag stands for both features, so a processor with AVX2 but no FMA skips all AVX2 peers,
  // the lane loops included.
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  constexpr std::size_t kBig = 1000000, kSmall = 4096;
  // The fixed seed repeats the inputs from run to run. All rows draw from this one generator in
  // turn, so an added or reordered draw changes the inputs of the other rows as well.
  std::mt19937_64 rng(20261223);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };

  std::vector<Row> rows(3);
  rows[0].name = "exp x in [-700,700]";
  rows[1].name = "log x in [1e-300,1e300], log-uniform";
  rows[2].name = "pow x in [0.1,10], y in [-50,50]";
  for (std::size_t i = 0; i < kBig; ++i) {
    rows[0].x.push_back(uniform(-700.0, 700.0));
    // Draws the logarithm uniformly so that all magnitudes occur. A plain uniform draw up to 1e300
    // would put about 90% of the inputs above 1e299.
    rows[1].x.push_back(std::exp(uniform(std::log(1e-300), std::log(1e300))));
    rows[2].x.push_back(uniform(0.1, 10.0));
    rows[2].y.push_back(uniform(-50.0, 50.0));
  }
  rows[0].y = rows[1].y = std::vector<double>(kBig);

  // The adapters capture f by value because the returned closure outlives the adapter's parameter.
  auto unary = [](double (*f)(double)) {
    return [f](const double* x, const double*, double* r, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) r[i] = f(x[i]);
    };
  };
  // Drops the rare-lane count, which is what separates this adapter from peer below.
  auto lanes = [](std::size_t (*f)(const double*, double*, std::size_t)) {
    return [f](const double* x, const double*, double* r, std::size_t n) { f(x, r, n); };
  };
  auto peer = [](void (*f)(const double*, double*, std::size_t)) {
    return [f](const double* x, const double*, double* r, std::size_t n) { f(x, r, n); };
  };
  // std::exp, std::log and std::pow are overloaded; the typed pointers select the double versions.
  double (*libm_exp)(double) = std::exp;
  double (*libm_log)(double) = std::log;
  double (*libm_pow)(double, double) = std::pow;

  rows[0].scalar = unary(vesk_scalar_Exp);
  rows[0].n4 = [](const double* x, const double*, double* r, std::size_t n) { return exp_n4(x, r, n); };
  // The names are more than labels: the prefix "lanes" selects the loops that are checked against
  // the scalar export, and the ratio lines look peers up by full name. Renaming one here means
  // changing those strings too.
  rows[0].peers = {{"vesk scalar", unary(vesk_scalar_Exp), false}, {"glibc scalar", unary(libm_exp), false},
                   {"lanes, 2 (SSE2)", lanes(exp_n2), false},      {"lanes, 4 (AVX2)", lanes(exp_n4), true},
                   {"SLEEF u10avx2", peer(sleef_exp), true},        {"libmvec AVX2", peer(mvec_exp), true}};
  rows[1].scalar = unary(vesk_scalar_Log);
  rows[1].n4 = [](const double* x, const double*, double* r, std::size_t n) { return log_n4(x, r, n); };
  rows[1].peers = {{"vesk scalar", unary(vesk_scalar_Log), false}, {"glibc scalar", unary(libm_log), false},
                   {"lanes, 2 (SSE2)", lanes(log_n2), false},      {"lanes, 4 (AVX2)", lanes(log_n4), true},
                   {"SLEEF u10avx2", peer(sleef_log), true},        {"libmvec AVX2", peer(mvec_log), true}};
  auto binary = [](double (*f)(double, double)) {
    return [f](const double* x, const double* y, double* r, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) r[i] = f(x[i], y[i]);
    };
  };
  rows[2].scalar = binary(vesk_scalar_Power);
  rows[2].n4 = [](const double* x, const double* y, double* r, std::size_t n) { return pow_n4(x, y, r, n); };
  auto arrays = [](auto f) {  // a two-argument array loop, whatever it returns
    return [f](const double* x, const double* y, double* r, std::size_t n) { f(x, y, r, n); };
  };
  rows[2].peers = {{"vesk scalar", binary(vesk_scalar_Power), false}, {"glibc scalar", binary(libm_pow), false},
                   {"lanes, 2 (SSE2)", arrays(pow_n2), false},        {"lanes, 4 (AVX2)", arrays(pow_n4), true},
                   {"lanes, 2, phased", arrays(pow_phased_n2), false},  // pow_vectors, 8 vectors
                   {"lanes, 4, phased", arrays(pow_phased_n4), true},
                   {"SLEEF u10avx2", arrays(sleef_pow), true},         {"libmvec AVX2", arrays(mvec_pow), true}};

  std::printf("ns per element, median of %d interleaved rounds%s\n", rounds,
              avx2 ? "" : " (no AVX2+FMA: AVX2 rows skipped)");
  for (const Row& row : rows) {
    // Every lane loop's results against the scalar export's, element by element.
    std::vector<double> want(kBig), got(kBig);
    row.scalar(row.x.data(), row.y.data(), want.data(), kBig);
    // Run for its count alone; got is overwritten by the checks below. Without AVX2 the loop must
    // not execute, and the count is reported as 0.
    const std::size_t rare = avx2 ? row.n4(row.x.data(), row.y.data(), got.data(), kBig) : 0;
    bool same = true;
    for (const Peer& p : row.peers) {
      if (std::strncmp(p.name, "lanes", 5) != 0 || (p.avx2 && !avx2)) continue;
      p.run(row.x.data(), row.y.data(), got.data(), kBig);
      // Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN matches only the
      // same NaN bits.
      same = same && std::memcmp(want.data(), got.data(), kBig * sizeof(double)) == 0;
    }
    const auto big = time_peers(row, kBig, kBig, rounds, avx2);
    const auto small = time_peers(row, kSmall, kBig, rounds, avx2);
    std::printf("\n%s: rare lanes %.4f%% (4 lanes), every lane loop's results %s the scalar export's\n", row.name,
                100.0 * static_cast<double>(rare) / kBig, same ? "identical to" : "DIFFERENT FROM");
    std::printf("  %-18s %12s %12s\n", "", "n = 10^6", "n = 4096");
    for (std::size_t p = 0; p < row.peers.size(); ++p)
      std::printf("  %-18s %12.3f %12.3f\n", row.peers[p].name, big[p], small[p]);
    // Yields NaN for an absent name. The phased loops exist only in the pow row, so for exp and
    // log their ratio line is left out.
    auto at = [&](const char* name) {
      for (std::size_t p = 0; p < row.peers.size(); ++p)
        if (std::strcmp(row.peers[p].name, name) == 0) return big[p];
      return std::nan("");
    };
    // The first ratio is better when larger, the other two when smaller: 8 ns scalar against 2 ns
    // for the lanes prints 4.00x.
    if (avx2)
      for (const char* lanes : {"lanes, 4 (AVX2)", "lanes, 4, phased"})
        if (!std::isnan(at(lanes)))
          std::printf("  %s: scalar / it %.2fx, it / SLEEF %.2f, it / libmvec %.2f (n = 10^6)\n", lanes,
                      at("vesk scalar") / at(lanes), at(lanes) / at("SLEEF u10avx2"), at(lanes) / at("libmvec AVX2"));
    if (!same) return 1;
  }
  return 0;
}
