// The English analyser on the test lexicon's English entries, in both
// layouts, with and without the variant tables.
#include <gtest/gtest.h>

#include "analyser_fixture.h"
#include "lang/english_analyser.h"
#include "lang/table_calls.h"
#include "lang/user_dictionary.h"
#include "runtime/core/registry.h"

namespace lang {
namespace {

using xb::Item;

// Each test writes a fresh installation of the parameter's layout from the shared lexicon into its
// own TempDir, and opens it once in SetUp.
class EnglishAnalyser : public ::testing::TestWithParam<DictionaryFormat> {
 protected:
  // The runtime is prepared once per suite, before any table call.
  static void SetUpTestSuite() { test::prepareRuntime(); }
  void SetUp() override {
    test::writeInstallation(dir_.path(), GetParam(), test::Lexicon::instance().list);
    inst_ = std::make_unique<DictionaryInstallation>(dir_.path());
  }
  // Closes every table area a test opened, including the variant and user-dictionary tables, so
  // none stays open into the next test.
  void TearDown() override { callTable("DBCLOSEALL"); }

  // Output lines are joined with CR LF, which the expected texts below rely on.
  AnalyserResult run(LegacyView word, OutputMode mode = OutputMode::Lines, bool paradigms = false) {
    AnalyserRequest r;
    r.word = LegacyText(word);
    r.mode = mode;
    r.separator = "\r\n";
    r.paradigms = paradigms;
    return analyseWord(r, *inst_);
  }

  void makeVariantTables() {
    // A field description of name, type, length and 0 decimals, in the structure array DBCREATE
    // takes.
    auto row = [](const char* name, const char* type, int len) {
      return xb::makeArray({xb::str(name), xb::str(type), xb::num(len), xb::num(0)});
    };
    // Each table is created, opened in a new area, filled one appended record at a time with
    // FIELDPUT by 1-based field position, then closed again.
    auto fill = [](const std::string& path, xb::Item fields, const std::vector<std::vector<Item>>& records) {
      callTable("DBCREATE", {Item::string(path), fields, xb::str("DBFNTX")});
      callTable("DBUSEAREA", {xb::lgc(true), xb::str("DBFNTX"), Item::string(path)});
      for (const auto& rec : records) {
        callTable("DBAPPEND");
        for (size_t i = 0; i < rec.size(); ++i) callTable("FIELDPUT", {xb::num(static_cast<int64_t>(i + 1)), rec[i]});
      }
      callTable("DBCLOSEAREA");
    };
    fill(dir_.file("varia.dbf"),
         xb::makeArray({row("WORD", "C", 20), row("UPCASE", "L", 1), row("LANGUAGE", "C", 10), row("GLOSS", "C", 20),
                        row("NOTE", "C", 20)}),
         {{xb::str("halt"), xb::lgc(false), xb::str("German"), xb::str("stop"), xb::str("")},
          {xb::str("happy"), xb::lgc(false), xb::str("German"), xb::str("gluecklich"), xb::str("froh")},
          {xb::str("stop"), xb::lgc(true), xb::str("Dutch"), xb::str("stoppen"), xb::str("")}});
    // varindex maps "stop" to records 1 and 3 of varia. "happy" has no index row and is matched
    // through varia's WORD field.
    fill(dir_.file("varindex.dbf"), xb::makeArray({row("WORD", "C", 20), row("RECORDS", "C", 20)}),
         {{xb::str("stop"), xb::str("1 3")}});
  }

  test::TempDir dir_;
  std::unique_ptr<DictionaryInstallation> inst_;
};

// The expected lists are in the order the candidates are produced: the word itself first, then
// shorter stems. For example, "stopped" gives "stoppe" without the "d", "stopp" without "ed", and
// "stop" with the doubled consonant undone.
TEST(EnglishCandidates, StemsOfTheRegularInflections) {
  struct Case {
    const char* word;
    std::vector<std::string> forms;
  } cases[] = {
      {"stopped", {"stopped", "stoppe", "stopp", "stop"}},
      {"happily", {"happily", "happy"}},
      {"fully", {"fully", "ful", "full"}},
      {"possibly", {"possibly", "possib", "possible"}},
      {"kiss", {"kiss"}},
      {"kisses", {"kisses", "kisse", "kiss"}},
      {"cities", {"cities", "citie", "city"}},
      {"zoos", {"zoos", "zoo"}},
      {"photos", {"photos"}},
      {"boxes", {"boxes", "boxe", "box"}},
      {"john's", {"john's", "john"}},
      {"tried", {"tried", "trie", "try"}},
      {"dying", {"dying", "dye", "dy", "die"}},
      {"agreed", {"agreed", "agree"}},
      {"played", {"played", "playe", "play"}},
      {"biggest", {"biggest", "bigge", "bigg", "big"}},
      {"quitting", {"quitting", "quitte", "quitt", "quit"}},
      {"feeling", {"feeling", "feele", "feel"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const EnglishCandidate& e : englishCandidates(c.word)) got.push_back(e.form);
    EXPECT_EQ(got, c.forms) << c.word;
  }
}

// The apostrophe inside the brackets marks the stressed syllable; a transcription without one, as
// in "[stop]", counts as stressed on its last syllable.
TEST(EnglishCandidates, StressOfTheLastSyllable) {
  struct Case {
    LegacyText text;
    bool last;
  } cases[] = {
      {"[st'op] v", true},        {"[v'izit] v", false},      {"[stop] v", true},
      {"[p'osibl] a", false},     {"[prif'e:] v", true},      {"[h'aepi] a", false},
      {"[k'\xCC\xCEt] n", true},  {"[b'\xCCt\xD1n] n", false}, {"[b'atn] n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(stressOnLastSyllable(c.text), c.last) << c.text;
}

TEST_P(EnglishAnalyser, DictionaryLinesOfTheInflectedForms) {
  struct Case {
    const char* word;
    LegacyView lines;
  } cases[] = {
      {"stopped", "stop [st'op] v "_ru "останавливать\r\nstop [st'op] n "_ru "остановка\r\n"_ru},
      {"happily", "happy [h'aepi] a "_ru "счастливый\r\n"_ru},
      {"happier", "happy [h'aepi] a "_ru "счастливый\r\n"_ru},
      {"possibly", "possible [p'osibl] a "_ru "возможный\r\n"_ru},
      {"kiss", "kiss [kis] v "_ru "целовать\r\n"_ru},
      {"kisses", "kiss [kis] v "_ru "целовать\r\n"_ru},
      {"faster", "fast [fa:st] a adv "_ru "быстрый\r\n"_ru},
      {"london", "London [l'andon] n "_ru "Лондон\r\n"_ru},
      {"visited", "visit [v'izit] v "_ru "посещать\r\n"_ru},
      {"preferred", "prefer [prif'e:] v "_ru "предпочитать\r\n"_ru},
      {"offered", "offer ['ofer] v "_ru "предлагать\r\n"_ru},
      // a final y is never doubled, stressed or not
      {"played", "play [pl'ei] v "_ru "играть\r\n"_ru},
      {"playing", "play [pl'ei] v "_ru "играть\r\n"_ru},
      {"zoo", "zoo [zu:] n "_ru "зоопарк\r\n"_ru},  // the file's last entry
      {"zoo!", "zoo [zu:] n "_ru "зоопарк\r\n"_ru},
      // an -er form of a noun, an -s form of an adjective, doubling against
      // the stress
      {"worker", ""_ru},
      {"fasts", ""_ru},
      {"offerred", ""_ru},
      {"prefered", ""_ru},
  };
  // The text must match exactly, success must hold just when lines are expected, and Verdict mode
  // must give the same success.
  for (const Case& c : cases) {
    AnalyserResult r = run(c.word);
    EXPECT_EQ(r.text, c.lines) << c.word;
    EXPECT_EQ(r.success, !c.lines.empty()) << c.word;
    EXPECT_EQ(run(c.word, OutputMode::Verdict).success, !c.lines.empty()) << c.word;
  }
  // With paradigms asked for, a word that is not found gives the text "Not found".
  EXPECT_EQ(run("worker", OutputMode::Lines, true).text, "Not found");
}

TEST_P(EnglishAnalyser, VariantLinesFollowTheSeparator) {
  // Without varia.dbf, no 0x05 separator is emitted.
  EXPECT_EQ(run("stopped").text.find('\x05'), LegacyText::npos);  // no "varia.dbf"
  makeVariantTables();
  // Both index records follow the 0x05 line: record 3, whose WORD is "stop", is capitalized
  // because UPCASE is true, and record 1, "halt", whose GLOSS is "stop", comes in the bracketed
  // form.
  EXPECT_EQ(run("stopped").text, "stop [st'op] v "_ru "останавливать\r\nstop [st'op] n "_ru
                                     "остановка\r\n\x05-----------------\r\n"_ru
                                     "Stop [Dutch]:  Gloss \\Istoppen\\i\r\n"
                                     "[German] halt : (Gloss) \\Istop\\i\r\n");
  EXPECT_EQ(run("happy").text, "happy [h'aepi] a "_ru "счастливый\r\n\x05-----------------\r\n"_ru
                                   "happy [German]:  Gloss \\Igluecklich\\i; Note \\Ifroh\\i\r\n");
  // Variant lines alone make the word found.
  AnalyserResult halt = run("halt");
  EXPECT_TRUE(halt.success);
  EXPECT_EQ(halt.text, "\x05-----------------\r\nhalt [German]:  Gloss \\Istop\\i\r\n");
}

TEST_P(EnglishAnalyser, UserDictionaryAnswersWhatTheDictionaryLacksAndIsClosedAfter) {
  // The user entry exists only in this test's folder, so "blorps" is answered through the stem
  // "blorp" that the dictionary itself lacks.
  ASSERT_TRUE(writeUserEntry(dir_.path(), "blorp", "перевод"_ru));
  AnalyserResult r = run("blorps");
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.text, "blorp [ ] перевод\r\n"_ru);
  // SELECT of the "USER" alias gives 0, so no area is left open under that alias after the
  // analysis.
  EXPECT_EQ(callTable("SELECT", {xb::str("USER")}).asInt(), 0);
}

// The analyser is run on the NEW and OLD layouts only, and test names come from formatName.
INSTANTIATE_TEST_SUITE_P(Layouts, EnglishAnalyser, ::testing::Values(DictionaryFormat::New, DictionaryFormat::Old),
                         [](const auto& info) { return std::string(formatName(info.param)); });

}  // namespace
}  // namespace lang
