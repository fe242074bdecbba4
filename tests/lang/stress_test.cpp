/*
 * Tests the stress handling of legacy single-byte text. A user literal turns UTF-8 with combining
 * accents into legacy bytes at compile time; a table maps each plain vowel to a primary and a
 * secondary stressed byte. Accent codes are parsed and applied, marks are copied from dictionary
 * forms, and conversions remove stress or write it as marks after plain vowels. The tests are
 * independent except for polyvoc, whose vowelless-word flag is shared state cleared before and
 * after use.
 */
#include <gtest/gtest.h>

#include "hex.h"
#include "lang/stress.h"
#include "lang/stress_conversions.h"

namespace lang {
namespace {

using test::Bytes;
using test::Hex;

TEST(LegacyLiteral, ConvertsLettersAndStressMarksAtCompileTime) {
  // The static_assert proves the literal is a compile-time constant, and the combining accent
  // merges with its vowel, so four letters give four bytes.
  static_assert("до́чь"_ru.size() == 4);
  EXPECT_EQ(Hex("до́чь"_ru), "A4 B9 E7 EC");
  EXPECT_EQ(Hex("моё"_ru), "AC AE B5");
  EXPECT_EQ(Hex("Ая ря"_ru), "80 EF 20 E0 EF");
  EXPECT_EQ(Hex("а̀"_ru), "B1");  // grave: secondary stress
}

TEST(StressTable, EveryVowelHasItsPrimaryAndSecondaryByte) {
  struct Row {
    const char *plain, *primary, *secondary;
  } rows[] = {{"A0", "B0", "B1"}, {"A5", "B2", "B4"}, {"B5", "B5", "B6"}, {"A8", "B7", "B8"}, {"AE", "B9", "BD"},
              {"E3", "BE", "C1"}, {"EB", "C2", "C3"}, {"ED", "C4", "C5"}, {"EE", "C6", "C7"}, {"EF", "CA", "CB"}};
  for (const Row& r : rows) {
    // Bytes turns the hex text into bytes, and only the first byte of each is taken.
    uchar plain = Bytes(r.plain)[0], primary = Bytes(r.primary)[0], secondary = Bytes(r.secondary)[0];
    SCOPED_TRACE(r.plain);
    EXPECT_EQ(primaryStressed(plain), primary);
    EXPECT_EQ(secondaryStressed(plain), secondary);
    // Stressing is idempotent: a byte that already carries primary stress maps to itself.
    EXPECT_EQ(primaryStressed(primary), primary);  // already stressed: unchanged
    EXPECT_TRUE(isPrimaryStressed(primary));
    EXPECT_TRUE(isSecondaryStressed(secondary));
    EXPECT_TRUE(isVowel(plain) && isVowel(primary) && isVowel(secondary));
  }
  // Both B5 and B6 strip to A5, although the B5 row lists B5 as its own primary byte.
  EXPECT_EQ(plainVowel(0xB5), 0xA5);
  EXPECT_EQ(plainVowel(0xB6), 0xA5);
  EXPECT_EQ(primaryStressed(0xF1), 0xB5);  // CP866 "ё"
  // The gaps of 0xB0-0xCB are no vowels; consonants stay as they are.
  for (uchar b : {0xB3, 0xBA, 0xBB, 0xBC, 0xBF, 0xC0, 0xC8, 0xC9, 0xA1, 0xE1}) {
    EXPECT_FALSE(isVowel(b)) << std::hex << int(b);
    EXPECT_EQ(primaryStressed(b), b);
    EXPECT_EQ(plainVowel(b), b);
  }
}

TEST(AccentCode, ReadsPrimaryYoAndSecondaryPositions) {
  // Traced from the cases: the number before the comma is primary, after the comma yo, after the
  // dot secondary; absent parts read as 0, and digits stop at the first non-digit, as "12 rest"
  // gives 12.
  AccentCode a = parseAccentCode("3,2.5");
  EXPECT_EQ(a.primary, 3);
  EXPECT_EQ(a.yo, 2);
  EXPECT_EQ(a.secondary, 5);
  a = parseAccentCode("4.1");
  EXPECT_EQ(a.primary, 4);
  EXPECT_EQ(a.yo, 0);
  EXPECT_EQ(a.secondary, 1);
  EXPECT_EQ(parseAccentCode("").primary, 0);
  EXPECT_EQ(parseAccentCode("12 rest").primary, 12);
}

TEST(AccentCode, DemaccAppliesTheCode) {
  struct Case {
    const char *word, *code, *expected;
  } cases[] = {
      // б е и л о: "ё" at 2, primary at 3, secondary at 5
      {"A1 A5 A8 AB AE", "3,2.5", "A1 B5 B7 AB BD"},
      // a consonant at 3: the primary stress is left out, the rest applied
      {"A1 A5 AB A8 AE", "3,2.5", "A1 B5 AB A8 BD"},
      {"A1 A5 A8 AB AE", "0", "A1 A5 A8 AB AE"},
      {"A1 A5 A8 AB AE", "", "A1 A5 A8 AB AE"},
      {"A1 A5 A8 AB AE", "0,2", "A1 A5 A8 AB AE"},
      {"A1 A5 A8 AB AE", "2", "A1 B2 A8 AB AE"},
      {"A1 A5 A8 AB AE", "2,2", "A1 B5 A8 AB AE"},  // stress on the "ё"
      {"A1 A5 A8 AB AE", "9", "A1 A5 A8 AB AE"},    // beyond the word
      {"A1 B0 A8", "2", "A1 B0 A8"},                // already stressed
  };
  // Positions count from 1. In case one, yo 2 turns A5 into B5, primary 3 turns A8 into B7 and
  // secondary 5 turns AE into BD; with code "0,2" even the yo is left out.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " / " + c.code);
    EXPECT_EQ(Hex(applyAccentCode(Bytes(c.word), c.code)), c.expected);
  }
}

TEST(VowelHelpers, FindVowelsAroundAPosition) {
  std::string slovo = Bytes("E1 AB AE A2 AE");  // слово
  // Positions are 1-based: the first vowel of слово is byte 3, and 0 means no vowel.
  EXPECT_EQ(firstVowel(slovo), 3u);
  EXPECT_EQ(firstVowel(Bytes("E1 E2")), 0u);
  EXPECT_EQ(firstVowel(Bytes("E1 B9")), 2u);  // a stressed vowel counts
  EXPECT_TRUE(noVowelAfter(slovo, 5));
  EXPECT_FALSE(noVowelAfter(slovo, 3));
  EXPECT_TRUE(noVowelBefore(slovo, 3));
  EXPECT_FALSE(noVowelBefore(slovo, 5));

  // polyvoc sets a shared flag when a word has no vowel, so it is cleared first to keep earlier
  // tests out.
  clearUnstressedWord();
  EXPECT_TRUE(polyvoc(slovo));
  EXPECT_FALSE(polyvoc(Bytes("E1 AE")));
  EXPECT_FALSE(unstressedWordSeen());
  EXPECT_FALSE(polyvoc(Bytes("A2")));  // "в": no vowel at all
  EXPECT_TRUE(unstressedWordSeen());
  clearUnstressedWord();
}

TEST(DisplayMarks, FormsMarkTheGivenWordKeepingItsCase) {
  std::string word = Bytes("8C A0 AC A0");  // Мама
  std::string lower = Bytes("AC A0 AC A0");
  std::vector<LegacyText> forms = {Bytes("AC A0 B1 AC A0"), Bytes("AC A0 AC A0 B1")};
  // Marks from the form matching the lowercase spelling go into word, and the capital 8C is kept.
  EXPECT_TRUE(markFromForms(word, lower, forms));
  EXPECT_EQ(Hex(word), "8C A0 B1 AC A0 B1");
  // The same marks again are not inserted twice.
  EXPECT_TRUE(markFromForms(word, lower, forms));
  EXPECT_EQ(Hex(word), "8C A0 B1 AC A0 B1");

  std::string yozh = Bytes("A5 A6");  // ёж written with "е"
  std::vector<LegacyText> yoForm = {Bytes("A5 BC A6 B1")};
  // Here no form matches the lowercase A5 A7, so it returns false and leaves yozh alone.
  EXPECT_FALSE(markFromForms(yozh, Bytes("A5 A7"), yoForm));
  EXPECT_TRUE(markFromForms(yozh, Bytes("A5 A6"), yoForm));
  EXPECT_EQ(Hex(yozh), "A5 BC A6 B1");

  EXPECT_EQ(Hex(insertMark(Bytes("A0 A1"), 0xB1, 9)), "A0 A1 B1");  // past the end: appended
}

TEST(StressConversions, DeaccRemovesOnlyPrimaryStress) {
  // Primary bytes B0, B5 and CA revert; secondary B1 and B6 stay.
  EXPECT_EQ(Hex(removePrimaryStress(Bytes("B0 B1 B5 B6 A1 CA"))), "A0 B1 A5 B6 A1 EF");
}

TEST(StressConversions, NormalizeRemovesTheFirstPrimaryStress) {
  std::string w = Bytes("AC B0 AC B0");
  // Returns the position of the first primary stress, length plus one when there is none (4
  // below), and 0 for an empty word.
  EXPECT_EQ(normalizeStress(w), 2u);
  EXPECT_EQ(Hex(w), "AC A0 AC B0");
  w = Bytes("AC A5 B5");
  EXPECT_EQ(normalizeStress(w), 3u);
  EXPECT_EQ(Hex(w), "AC A5 A5");
  w = Bytes("AC A0 B1");  // only a secondary stress
  EXPECT_EQ(normalizeStress(w), 4u);
  EXPECT_EQ(Hex(w), "AC A0 B1");
  w.clear();
  EXPECT_EQ(normalizeStress(w), 0u);
}

TEST(StressConversions, PlustransWritesMarksAfterPlainVowels) {
  // Each stressed vowel becomes its plain byte plus an apostrophe (27) for primary or a backquote
  // (60) for secondary.
  EXPECT_EQ(Hex(stressToPlusNotation(Bytes("AC B0 AC B1"))), "AC A0 27 AC A0 60");
  EXPECT_EQ(Hex(stressToPlusNotation(Bytes("B5 B6"))), "F1 F1 60") << "ё takes no further mark";
  // Long words are written whole.
  std::string longWord(100, static_cast<char>(0xB0));
  // 100 stressed bytes give 200 output bytes, so the output is not cut at any length.
  std::string out = stressToPlusNotation(longWord);
  ASSERT_EQ(out.size(), 200u);
  EXPECT_EQ(Hex(out.substr(196)), "A0 27 A0 27");
}

}  // namespace
}  // namespace lang
