// Finding how far a text goes on in plain ASCII of a given kind, eight
// bytes at a time: the writers and the rich-edit control's reader copy such
// stretches whole, and testing them byte by byte was a good part of reading
// a long text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace lexmere::text {

// The length of the longest start of s whose bytes all lie in [lo, hi]
// (hi below 0x80) and differ from `except` (0: no exception).
inline size_t ascii_span(std::string_view s, unsigned char lo, unsigned char hi, unsigned char except = 0) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    // With every byte below 0x80, a byte below lo borrows into its own top
    // bit and one above hi carries into it; a byte of 0x80 or more is
    // flagged as it stands. Any carry between bytes only flags a word that
    // has a byte out of range already.
    uint64_t out = ((w - kOnes * lo) & ~w) | (w + kOnes * (127 - hi)) | w;
    if (except) {
      const uint64_t x = w ^ (kOnes * except);
      out |= (x - kOnes) & ~x;  // a byte equal to `except` becomes zero
    }
    if (out & kHighs) break;
  }
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < lo || b > hi || (except && b == except)) break;
    ++i;
  }
  return i;
}

}  // namespace lexmere::text
