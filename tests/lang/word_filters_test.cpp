#include <gtest/gtest.h>

#include <cstring>

#include "hex.h"
#include "lang/word_filters.h"

namespace lang {
namespace {

using test::Bytes;
using test::Hex;

TEST(Letterize, StripsApostrophesMarkupAndPunctuation) {
  // 'слово with the italic codes around it and a trailing comma
  EXPECT_EQ(Hex(letterize("'\\I" + Bytes("E1 AB AE A2 AE") + "\\i,")), "E1 AB AE A2 AE");
  EXPECT_EQ(letterize("''Don't-Stop 42!"), "don't-stop");
  EXPECT_EQ(letterize("a[b]^_`{|}~\x7f" "c\\"), "abc");  // a trailing backslash goes alone
}

TEST(Engf, KeepsLowerAsciiAboveA) {
  EXPECT_EQ(englishFilter("Hello, World{}~ 1"), "helloworld{}~");
  EXPECT_EQ(englishFilter("\\Ian't-x"), "\\ian't-x");
  EXPECT_EQ(Hex(englishFilter(Bytes("41 B2 2E"))), "61 B2");
}

TEST(Rusf, MapsLatinLookAlikesCapitalsAndYo) {
  // слово typed with Latin "c" and "o"
  EXPECT_EQ(Hex(russianFilter("c" + Bytes("AB") + "o" + Bytes("A2") + "o")), "E1 AB AE A2 AE");
  EXPECT_EQ(Hex(russianFilter("AaBCEHKMOPTXcekopxy")),
            "A0 A0 A2 E1 A5 AD AA AC AE E0 E2 E5 E1 A5 AA AE E0 E5 E3");
  EXPECT_EQ(Hex(russianFilter(Bytes("80 8F 90 9F F1 F0"))), "A0 AF E0 EF A5 A5");
  EXPECT_EQ(russianFilter("bdz1 -"), "bdz1 -");  // other bytes unchanged
}

TEST(NativeFilters, WorkInPlace) {
  char eng[] = "Ab, C";
  EXPECT_EQ(engf_filter(eng, 5), 3u);
  EXPECT_EQ(std::string(eng, 3), "abc");

  char let[] = "'\\Bx-Y\\b;";
  EXPECT_EQ(letterize_filter(let), 3u);
  EXPECT_STREQ(let, "x-y");

  struct Case {
    std::string in, out;
  } cases[] = {
      {"'" + Bytes("91 AB AE A2 AE") + ",", "E1 AB AE A2 AE"},  // Слово: Russian, RUSF
      {Bytes("A0 6B"), "A0 AA"},                                // Latin "k" in a Russian word
      {Bytes("D3 6B"), "D3 6B"},                                // legacy Latin letter: English
      {Bytes("B2 4B"), "B2 6B"},
      {"'Hello,", "68 65 6C 6C 6F"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::vector<char> buf(c.in.begin(), c.in.end());
    buf.push_back('\0');
    EXPECT_EQ(rusf_convert(buf.data()), buf.data());
    EXPECT_EQ(Hex(buf.data()), c.out) << Hex(c.in);
  }
}

}  // namespace
}  // namespace lang
