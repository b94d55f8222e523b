// The fuzzing run's seeds from the catalogue of hard inputs: one 16-byte file
// per entry, x then y as little-endian words (y = -x for an entry with one
// argument), named FILE-N in DIR.
//
// Usage: vesk_fuzz_seeds DIR   Exit 0 with the count printed; 1 when the
// catalogue holds no entry or a file cannot be written; 2 when the catalogue
// cannot be read (vesk_catalogue::load).
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogue.h"

namespace {

bool write_seed(const std::string& path, uint64_t x, uint64_t y) {
  unsigned char bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(x >> (8 * i));
    bytes[8 + i] = static_cast<unsigned char>(y >> (8 * i));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vesk_fuzz_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const uint64_t sign = uint64_t{1} << 63;
  int n = 0;
  for (const std::string& name : vesk_catalogue::files()) {
    for (const auto& group : vesk_catalogue::load(name).groups) {
      for (const auto& e : group.entries) {
        const uint64_t y = e.arguments == 2 ? e.y : e.x ^ sign;
        const std::string path = dir + "/" + name + "-" + std::to_string(n++);
        if (!write_seed(path, e.x, y)) {
          std::fprintf(stderr, "vesk_fuzz_seeds: cannot write %s\n", path.c_str());
          return 1;
        }
      }
    }
  }
  if (n == 0) {
    std::fprintf(stderr, "vesk_fuzz_seeds: the catalogue in %s holds no entry\n",
                 vesk_catalogue::directory().c_str());
    return 1;
  }
  std::printf("%d seeds from the catalogue in %s\n", n, dir.c_str());
  return 0;
}
