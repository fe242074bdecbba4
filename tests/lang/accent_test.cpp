// ACCENT on words of running text, as expressions reach it.
#include <gtest/gtest.h>

#include <filesystem>

#include "analyser_fixture.h"
#include "hex.h"

namespace lang {
namespace {

using test::chrs;
using test::Hex;

// Each word is turned from UTF-8 into the legacy encoding, given to ACCENT as a chain of
// characters, and all cases run in one lxrun call whose answers are compared as hex.
TEST(Accent, MarksFromTheParadigmsOfTheWord) {
  // Without a built lxrun the test is skipped, not failed.
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  test::TempDir dir;
  // The configuration points DICTIONARY at the test lexicon's new-format folder.
  test::writeFile(dir.file("config.str"),
                  "DICTIONARY = " + test::Lexicon::instance().dirs.at(DictionaryFormat::New) + "\n");
  // Each case's hex is the expected answer's bytes as Hex prints them.
  struct Case {
    const char* what;
    std::string word;  // UTF-8
    std::string hex;
  } cases[] = {
      {"a capitalised word keeps its capital", "Стол", "91 E2 AE B1 AB"},
      {"an oblique form", "столами", "E1 E2 AE AB A0 B1 AC A8"},
      {"two homographs both mark the word", "замок", "A7 A0 B1 AC AE B1 AA"},
      {"no vowel", "в", "A2"},
      {"an irregular-table analysis", "Этот", "9D B1 E2 AE E2"},
      {"нье read as ние", "зданье", "A7 A4 A0 B1 AD EC A5"},
      {"ё from the accent code, stressed by itself", "ребенок", "E0 A5 A1 A5 BC AD AE AA"},
      {"an unknown word comes back as its analysis string", "абв", "10 A0 A1 A2"},
  };
  std::vector<std::string> expressions;
  for (const Case& c : cases) expressions.push_back("ACCENT(" + chrs(test::legacyFromUtf8(c.word)) + ")");
  std::vector<std::string> out = test::runLxrun(dir.file("config.str"), expressions);
  // Output lines are matched to cases by position; fewer lines than cases stops the test before
  // out is indexed past its end.
  ASSERT_GE(out.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Hex(out[i]), cases[i].hex) << cases[i].what;
}

}  // namespace
}  // namespace lang
