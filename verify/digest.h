// The digest of a sequence of 64-bit words: FNV-1a over each word's eight
// bytes, least significant first.  The build matrix digests results with it
// and vesk selftest inputs and results alike; a program in another language
// computes the same digest from this definition.
#pragma once

#include <cstdint>

namespace vesk_verify {

inline constexpr uint64_t kDigestStart = 0xCBF29CE484222325;  // FNV-1a's offset basis

// The digest h continued by one word.
constexpr uint64_t digest_word(uint64_t h, uint64_t word) {
  for (int b = 0; b < 64; b += 8) {
    h ^= (word >> b) & 0xFF;
    h *= 0x100000001B3;
  }
  return h;
}

}  // namespace vesk_verify
