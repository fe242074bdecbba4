// The pseudo-random source of the benchmarks' generated tables and texts:
// splitmix64 from a fixed seed, so every run measures the same records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RandomWords {
 public:
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A lower-case ASCII letter.
  char letter() { return "abcdefghijklmnopqrstuvwxyz"[next() % 26]; }
  // `word` resized to `length` letters.
  void fill(std::string& word, size_t length) {
    word.resize(length);
    for (char& c : word) c = letter();
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};
