// Hyphenation by vowel-consonant patterns and dehyphenation against the
// analyser's word list.
#include <gtest/gtest.h>

#include <filesystem>

#include "analyser_fixture.h"
#include "lang/hyphenation.h"
#include "lang/table_calls.h"

namespace lang {
namespace {

// Test words are written in UTF-8 and turned into the analyser's legacy bytes before each call.
LegacyText ru(std::string_view utf8) { return test::legacyFromUtf8(utf8); }

// hyphenBreak gives the longest head of the word, hyphen included, that fits in width. The whole
// word comes back when it fits, and an empty result means no break fits or the word holds markup.
TEST(Hyphenation, LongestHeadThatFits) {
  struct Case {
    std::string word;  // UTF-8
    long width;
    std::string result;
  } cases[] = {
      {"молоко", 4, "мо-"},
      {"молоко", 5, "моло-"},
      {"молоко", 6, "молоко"},   // fits whole
      {"молоко", -1, ""},
      {"мо\\Bлоко", 5, ""},       // marked-up text
      {"сестра", 5, "сест-"},     // between consonants
      {"большой", 5, "боль-"},
      {"подъезд", 5, ""},         // never before ъ
      {"table", 4, ""},           // never between a consonant and l
      {"поэт", 3, "по-"},         // between Cyrillic vowels
      {"северо-запад", 8, " северо-"},  // at the existing hyphen
      {"а", 0, ""},
  };
  // Each failure prints the word and the width, so the failing case can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(hyphenBreak(ru(c.word), c.width).text, ru(c.result)) << c.word << " " << c.width;
}

// The cases show a lone "e" does not count as a syllable, whether alone, after a consonant ("le")
// or before a dot ("E."), while "ex", "a" and "о" do.
TEST(Hyphenation, SyllableTest) {
  struct Case {
    std::string s;
    bool syllable;
  } cases[] = {{"e", false}, {"ex", true}, {"le", false}, {"E.", false}, {"a", true},
               {"bcd", false}, {"о", true}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(hasSyllable(ru(c.s)), c.syllable) << c.s;
}

// hyphenateWord puts a hyphen at every break. A hyphen already in the word stays a single one, and
// "подъезд" comes back unbroken.
TEST(Hyphenation, EveryBreakOnceAndNoneAtAnExistingHyphen) {
  EXPECT_EQ(hyphenateWord(ru("молоко")), ru("мо-ло-ко"));
  EXPECT_EQ(hyphenateWord(ru("северо-запад")), ru("се-ве-ро-за-пад"));
  EXPECT_EQ(hyphenateWord(ru("подъезд")), ru("подъезд"));
  EXPECT_EQ(hyphenateWord(""), "");
}

// Dehyphenation checks joined words against the lexicon, which is loaded for the process before
// each test; its tables are closed after each test.
class Dehyphenation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::useLexiconForTheProcess()); }
  void TearDown() override { callTable("DBCLOSEALL"); }
};

// A word split at a line end is joined only when the joined word is known. Otherwise the hyphen
// stays and the line break becomes a blank, and blanks before a line feed are dropped.
TEST_F(Dehyphenation, JoinsValidWordsOnce) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"an exam-\nple of it", "an example of it"},
      {"a stop-  \nped kiss", "a stopped kiss"},
      {"кни-\nгу и сто-\nл", "книгу и стол"},
      {"abc-\nxyz here", "abc- xyz here"},          // no such word: kept
      {"стол - стол", "стол - стол"},                // a dash
      {"line one   \nline two", "line one\nline two"},  // blanks before LF go
      {"exam-\nple", "example"},
      {"end-", "end-"},
  };
  for (const Case& c : cases) EXPECT_EQ(dehyphenate(ru(c.in)), ru(c.out)) << c.in;
}

// The same functions as lxrun script calls; config.str points DICTIONARY at the lexicon, and the
// test is skipped when lxrun is not built.
TEST(Hyphenation, ScriptLevel) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  test::TempDir dir;
  test::writeFile(dir.file("config.str"),
                  "DICTIONARY = " + test::Lexicon::instance().dirs.at(DictionaryFormat::New) + "\n");
  std::vector<std::string> out = test::runLxrun(
      dir.file("config.str"),
      {"HYPHEN('visitor', 5) + '|' + HYPHEN('ab-cd', 4) + '|' + HYPHEN('ab\\cd', 3)", "HYPHENATE('ab-cd')",
       "ETEST('ex') .AND. !ETEST('e')", test::shown("DEHYPHEN('an exam-' + CHR(10) + 'ple  ' + CHR(10) + 'x')")});
  ASSERT_GE(out.size(), 4u);
  // 'ab\cd' holds markup, so its HYPHEN part is empty.
  EXPECT_EQ(out[0], "visi-| ab-|");
  EXPECT_EQ(out[1], "ab-cd");
  EXPECT_EQ(out[2], ".T.");
  EXPECT_EQ(test::unshown(out[3]), "an example\nx");
}

}  // namespace
}  // namespace lang
