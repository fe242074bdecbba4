#include <gtest/gtest.h>

#include "hex.h"
#include "lang/fleeting_vowels.h"

namespace lang {
namespace {

using test::Bytes;
using test::Hex;

TEST(FleetingVowels, IsvocAndYer) {
  EXPECT_TRUE(hasPlainVowel(Bytes("E1 A0")));
  EXPECT_FALSE(hasPlainVowel(Bytes("E1 E2")));
  EXPECT_FALSE(hasPlainVowel(Bytes("E1 B0")));  // stressed bytes are not in the list
  EXPECT_TRUE(yerBeforeLast(Bytes("AF A0 AB EC E6")));  // пальц
  EXPECT_TRUE(yerBeforeLast(Bytes("A1 AE A9 E6")));     // бойц
  EXPECT_FALSE(yerBeforeLast(Bytes("AE E2 E6")));       // отц
  EXPECT_FALSE(yerBeforeLast(Bytes("AB EC")));          // "ь" last
  EXPECT_FALSE(yerBeforeLast(Bytes("EC")));
}

TEST(FleetingVowels, Plene) {
  struct Case {
    const char *stem, *expected;
  } cases[] = {
      {"A7 A0 A9 E6", "A7 A0 EF E6"},          // зайц -> заяц
      {"AA AE E7 AD", "AA AE E7 A0 AD"},       // кочн -> кочан
      {"AB AE A6 AA", "AB AE A6 A5 AA"},       // ложк -> ложек
      {"AA AE AB EC E6", "AA AE AB A5 E6"},    // кольц -> колец: the "ь" goes
      {"AF A0 AB EC E6", "AF A0 AB A5 E6"},    // пальц -> палец
      {"A1 AE A9 E6", "A1 AE A5 E6"},          // бойц -> боец: the "й" goes
      {"AE E2 E6", "AE E2 A5 E6"},             // отц -> отец
      {"E1 AE E1 AD", "E1 AE E1 A5 AD"},       // сосн -> сосен
      {"A4 AD", "A4 A5 AD"},                   // дн -> ден
      {"AA AE AD EC E6", ""},                  // "ьц" not after "л"
      {"AA AE E2", ""},                        // кот: a vowel before the last letter
      {"AA AE E1 E2", ""},                     // кост: neither rule
      {"AA", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(insertFleetingE(Bytes(c.stem))), c.expected) << c.stem;
}

TEST(FleetingVowels, Pleno) {
  struct Case {
    const char *stem, *expected;
  } cases[] = {
      {"AB A1", "AB AE A1"},        // лб -> лоб
      {"E0 E2", "E0 AE E2"},        // рт -> рот
      {"A7 AB", "A7 AE AB"},        // зл -> зол
      {"A4 AD", ""},                // дн: a two-letter stem not in the list
      {"AE AA AD", "AE AA AE AD"},  // окн -> окон
      {"AA AE E2", ""},             // a vowel before the last letter
      {"AB", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(insertFleetingO(Bytes(c.stem))), c.expected) << c.stem;
}

TEST(FleetingVowels, StemIsTheCommonPrefixOfTheFirstNMinusOneWords) {
  std::vector<LegacyText> words = {"stol", "stola", "stolu", "xyz"};
  EXPECT_EQ(commonStem(words, 4), "stol");
  EXPECT_EQ(commonStem(words, 5), "");  // the fourth word joins
  EXPECT_EQ(commonStem(words, 2), "");
  EXPECT_EQ(commonStem(std::vector<LegacyText>{"abc", "xbc", "abc"}, 4), "");
  EXPECT_EQ(commonStem(std::vector<LegacyText>{"abc"}, 9), "abc");
}

}  // namespace
}  // namespace lang
