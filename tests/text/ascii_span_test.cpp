// The eight-bytes-at-a-time span finder against a byte-by-byte one: every
// kind of byte at every place of a word and across word ends.
#include "text/ascii_span.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace lexmere::text {
namespace {

size_t byte_by_byte(std::string_view s, unsigned char lo, unsigned char hi, unsigned char except) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= lo && static_cast<unsigned char>(s[i]) <= hi &&
         !(except && static_cast<unsigned char>(s[i]) == except))
    ++i;
  return i;
}

TEST(AsciiSpanTest, AgreesWithAByteByByteScan) {
  const struct {
    unsigned char lo, hi, except;
  } kinds[] = {{0, 0x7F, 0}, {0x20, 0x7E, 0}, {0, 0x7D, '\\'}, {0x41, 0x5A, 0}};
  // Bytes at and around each kind's limits, and the high ones that carry
  // or borrow across a word.
  const unsigned char edges[] = {0x00, 0x01, 0x1F, 0x20, 0x21, 0x40, 0x41, 0x5A, 0x5B, 0x5C,
                                 0x5D, 0x7D, 0x7E, 0x7F, 0x80, 0xC3, 0xFE, 0xFF};
  for (const auto& k : kinds) {
    for (unsigned char bad : edges)
      for (size_t at = 0; at < 20; ++at) {
        std::string s(20, 'M');  // in range for every kind
        s[at] = static_cast<char>(bad);
        EXPECT_EQ(ascii_span(s, k.lo, k.hi, k.except), byte_by_byte(s, k.lo, k.hi, k.except))
            << "byte " << int(bad) << " at " << at << ", kind " << int(k.lo) << "-" << int(k.hi);
      }
    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
      std::string s(random() % 40, 'M');
      for (char& c : s)
        if (random() % 6 == 0) c = static_cast<char>(edges[random() % sizeof edges]);
      EXPECT_EQ(ascii_span(s, k.lo, k.hi, k.except), byte_by_byte(s, k.lo, k.hi, k.except));
    }
  }
}

}  // namespace
}  // namespace lexmere::text
