// The array fuzz target's check over the files of a corpus directory and a
// seeded random stream, as an ordinary test.
//   vesk_array_fuzz_replay DIR
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "array_invariants.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  int faults = 0, inputs = 0;
  const auto check = [&](const std::vector<uint8_t>& in, const std::string& name) {
    ++inputs;
    const std::string fault = vesk_array_check_input(in.data(), in.size());
    if (!fault.empty() && ++faults <= 10) std::printf("%s: %s\n", name.c_str(), fault.c_str());
  };
  DIR* d = opendir(argv[1]);
  if (d == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  // The corpus's inputs one by one, then all of them as one long input.
  std::vector<uint8_t> all = {0};
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(std::string(argv[1]) + "/" + e->d_name, std::ios::binary);
    const std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    check(in, e->d_name);
    if (in.size() > 1) all.insert(all.end(), in.begin() + 1, in.end() - static_cast<long>((in.size() - 1) % 8));
  }
  closedir(d);
  check(all, "the whole corpus as one input");
  std::mt19937_64 rng(0xF022);
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> in(1 + rng() % 160);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    check(in, "random input " + std::to_string(i));
  }
  std::printf("%d inputs, %d with a fault\n", inputs, faults);
  return faults == 0 ? 0 : 1;
}
