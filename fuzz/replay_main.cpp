// Replays the committed corpus, every entry of the catalogue of hard inputs
// (verify/catalogue: a pair as x and y, a single x with -x) and a seeded
// stream of random and special bit patterns through the invariants, without
// libFuzzer: the fuzz target's checks as an ordinary test in every build (the
// sanitizer builds included).
// Usage: vesk_fuzz_replay CORPUS_DIR [RANDOM_COUNT]
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "catalogue.h"
#include "invariants.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vesk_fuzz_replay CORPUS_DIR [RANDOM_COUNT]\n");
    return 2;
  }
  size_t files = 0;
  if (DIR* d = opendir(argv[1])) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const std::string path = std::string(argv[1]) + "/" + e->d_name;
      FILE* f = std::fopen(path.c_str(), "rb");
      if (f == nullptr) continue;
      std::vector<uint8_t> data(1 << 12);
      const size_t n = std::fread(data.data(), 1, data.size(), f);
      std::fclose(f);
      vesk_check_invariants(data.data(), n);
      ++files;
    }
    closedir(d);
  }
  size_t entries = 0;
  for (const std::string& name : vesk_catalogue::files())
    for (const auto& g : vesk_catalogue::load(name).groups)
      for (const auto& e : g.entries) {
        const uint64_t w[2] = {e.x, e.arguments == 2 ? e.y : e.x ^ 0x8000000000000000};
        vesk_check_invariants(reinterpret_cast<const uint8_t*>(w), sizeof w);
        ++entries;
      }
  const unsigned long count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200000;
  std::mt19937_64 rng(20261222);
  // Patterns with the exponent field biased towards the special ones.
  const uint64_t exps[] = {0x000, 0x001, 0x3FE, 0x3FF, 0x400, 0x433, 0x434, 0x7FE, 0x7FF};
  for (unsigned long i = 0; i < count; ++i) {
    uint64_t w[2];
    for (uint64_t& v : w) {
      v = rng();
      if (rng() & 1) v = (v & 0x800FFFFFFFFFFFFF) | (exps[rng() % 9] << 52);
    }
    vesk_check_invariants(reinterpret_cast<const uint8_t*>(w), sizeof w);
  }
  std::printf("invariants hold: %zu corpus files, %zu catalogue entries, %lu random inputs\n", files, entries, count);
  return files > 0 && entries > 0 ? 0 : 1;
}
