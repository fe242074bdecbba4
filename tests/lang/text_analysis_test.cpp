// The text analysis driver: the analysis string as expressions and the
// editor's bridge get it, the translation formatter, the one-word validity
// test and the wizard's stage 3.
#include <gtest/gtest.h>

#include <filesystem>

#include "analyser_fixture.h"
#include "hex.h"
#include "lang/table_calls.h"
#include "lang/text_analysis.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/bridge_wrappers.h"

namespace lang {
namespace {

using test::Bytes;
using test::chrs;
using test::Hex;
using test::shown;

class TextAnalysisLxrun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
    config_ = dir_.file("config.str");
    test::writeFile(config_, "DICTIONARY = " + test::Lexicon::instance().dirs.at(DictionaryFormat::New) + "\n");
  }
  std::vector<std::string> run(const std::vector<std::string>& expressions, const std::string& config = "") {
    return test::runLxrun(config.empty() ? config_ : config, expressions);
  }
  test::TempDir dir_;
  std::string config_;
};

// "сто́л Ns ,Asi" in display notation, as every analysis of стол reads.
const std::string kTable = "7B E1 E2 AE B1 AB 20 4E 73 20 2C 41 73 69 7D";

TEST_F(TextAnalysisLxrun, GoldenAnalysisStrings) {
  struct Case {
    const char* what;
    std::string call;  // the arguments after the text
    std::string text;  // UTF-8
    std::string hex;
  } cases[] = {
      {"leading blanks", "", "  стол", "20 20 " + kTable + " 20"},
      {"CR LF amid blanks: the LF counts as a blank", "", "стол \r\n стол", kTable + " 20 0D 0A 20 20 " + kTable + " 20"},
      {"CR LF inside the token", "", "стол\r\n стол", kTable + " 0D 0A 20 " + kTable + " 20"},
      {"a line-end hyphen joins, the second half follows", "", "сто-\r\nл стол", kTable + " 0D 0A AB 20 " + kTable + " 20"},
      {"an unknown joined word keeps both halves", "", "аб-\r\nв", "10 A0 A1 2D 0D 0A A2 20"},
      {"punctuation, digits, unknown words", "", "стол, - 12 абв", kTable + " 20 10 2D 20 10 31 32 20 10 A0 A1 A2 20"},
      {"show index: information and formatted translation", ", .T.", "стол",
       "7B E1 E2 AE B1 AB 20 5B AC 20 31 A2 04 74 61 62 6C 65 3B 20 64 65 73 6B 5D 20 4E 73 20 2C 41 73 69 7D 20"},
      // лук: "onionII" and "bowI weapon"
      {"homonym numerals, the lines joined by ';'", ", .T.", "лук",
       "7B AB E3 B1 AA 20 5B AC 20 33 A0 04 6F 6E 69 6F 6E 20 49 49 5D 20 4E 73 20 2C 41 73 69 3B "
       "AB E3 B1 AA 20 5B AC 20 33 A0 04 62 6F 77 20 49 3B 20 77 65 61 70 6F 6E 5D 20 4E 73 20 2C 41 73 69 7D 20"},
      {"an English word", "", "Zoo", "7B 7A 6F 6F 20 5B 7A 75 3A 5D 20 6E 20 A7 AE AE AF A0 E0 AA 0D 0A 7D 20"},
      {"no paradigm of an English or unknown word", ", .F., ';'", "zoo абв",
       "7B 7A 6F 6F 20 5B 7A 75 3A 5D 20 6E 20 A7 AE AE AF A0 E0 AA 0D 0A 7D 20 10 A0 A1 A2 20"},
  };
  std::vector<std::string> expressions;
  for (const Case& c : cases) expressions.push_back(shown("GRAMMAR(" + chrs(test::legacyFromUtf8(c.text)) + c.call + ")"));
  std::vector<std::string> out = run(expressions);
  ASSERT_GE(out.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Hex(test::unshown(out[i])), cases[i].hex) << cases[i].what;
}

// With a separator an analysed Russian word is followed, after its spacing,
// by its paradigm with display marks.
TEST_F(TextAnalysisLxrun, ParadigmAfterTheSpacing) {
  std::string stol = chrs("стол"_ru);
  std::string paradigm = "STRTRAN(STRTRAN(RMORPH(" + stol + ", ';', .F., .T.), \"'\", CHR(177)), '`', CHR(219))";
  std::vector<std::string> out = run({
      shown("LEFT(GRAMMAR(" + stol + ", .F., ';'), 36)"),
      "GRAMMAR(" + stol + ", .F., ';') == '{' + RMORPH(" + stol + ", ';') + '} ' + " + paradigm,
      "GRAMMAR(" + stol + " + ' ' + " + chrs("абв"_ru) + ", .F., ';') == '{' + RMORPH(" + stol + ", ';') + '} ' + " +
          paradigm + " + CHR(16) + " + chrs("абв "_ru),
  });
  ASSERT_GE(out.size(), 3u);
  // {сто́л Ns ,Asi} Ns сто́л; Gs стола́;
  EXPECT_EQ(Hex(test::unshown(out[0])), kTable + " 20 4E 73 20 E1 E2 AE B1 AB 3B 20 47 73 20 E1 E2 AE AB A0 B1 3B");
  EXPECT_EQ(out[1], ".T.");
  EXPECT_EQ(out[2], ".T.");
}

TEST_F(TextAnalysisLxrun, ValidityLettersAndSettings) {
  std::string table = dir_.file("t");
  std::vector<std::string> out = run({
      "VALIDWORD(" + chrs("столы"_ru) + ")",
      "VALIDWORD(" + chrs("Столы"_ru) + ")",                 // lowered by RUSF
      "VALIDWORD('Kisses')",
      "VALIDWORD(" + chrs("кнгие"_ru) + ")",
      "VALIDWORD(CHR(176) + " + chrs("бв"_ru) + ")",          // a stressed-vowel byte is not standard
      "VALIDWORD('123')",
      "VALIDWORD('xyzzy')",
      "RUSLAT('A') .AND. RUSLAT('z') .AND. RUSLAT(CHR(128)) .AND. RUSLAT(CHR(239)) .AND. RUSLAT(CHR(178))",
      "RUSLAT('1') .OR. RUSLAT(CHR(176)) .OR. RUSLAT(CHR(240)) .OR. RUSLAT('')",
      "RETSAME(12)",
      "FOR32('a' + CHR(4) + 'oneII two] x')",
      // the caller's area and record come back, also after an error message
      "DBCREATE('" + table + "', {{'F','C',5,0}})",
      "DBUSEAREA(.T., , '" + table + "')",
      "DBAPPEND(), DBAPPEND(), DBAPPEND()",
      "DBGOTO(2)",
      "LEN(GRAMMAR(" + chrs("стол"_ru) + ")) > 0 .AND. SELECT() == 1 .AND. RECNO() == 2",
      "DBSELECTAREA(3)",
      "RESTORESETTINGS(1, 3)",
      "SELECT() == 1 .AND. RECNO() == 3",
  });
  ASSERT_GE(out.size(), 19u);
  const char* want[] = {".T.", ".T.", ".T.", ".F.", ".F.", ".F.", ".F.", ".T.", ".F.", "        12"};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(out[10], "a\x04one II; two] x");
  EXPECT_EQ(out[15], ".T.");
  EXPECT_EQ(out[18], ".T.");
}

TEST_F(TextAnalysisLxrun, DictionaryMessages) {
  test::TempDir none, locked;
  test::writeFile(none.file("config.str"), "DICTIONARY = " + none.path() + "\n");
  // An installation whose "user.dic" cannot be opened: it is a folder.
  test::writeInstallation(locked.path(), DictionaryFormat::New, test::Lexicon::instance().list);
  std::filesystem::create_directory(locked.file("user.dic"));
  test::writeFile(locked.file("config.str"), "DICTIONARY = " + locked.path() + "\nLOGPATH = " + locked.path() + "\n");
  std::string call = "'[' + GRAMMAR(" + chrs("стол"_ru) + ") + ']'";
  EXPECT_EQ(run({call}, none.file("config.str")).at(0), "[ Invalid dictionary installation!]");
  EXPECT_EQ(run({call}, locked.file("config.str")).at(0), "[ Problem with dictionary installation!]");
}

// GRAMMAR_STAGE keeps the wizard's variables for its call only; outside the
// wizard's stages it is GRAMMAR.
TEST_F(TextAnalysisLxrun, StageVariablesLiveForTheCall) {
  std::string stol = chrs("стол"_ru);
  std::vector<std::string> out = run({
      "GRAMMAR_STAGE(" + stol + ", .T., CHR(10), -1, 1, 2, 3) == GRAMMAR(" + stol + ", .T., CHR(10))",
      "TYPE('BUILD_LOCOPTION')",
  });
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], ".T.");
  EXPECT_EQ(out[1], "U");
}

TEST(TranslationFormat, WordsNumeralsAndTheClosingBracket) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"no translation", "no translation"},
      {"x\x04one two three", "x\x04one; two; three"},
      {"x\x04" "bowII arc] rest of it", "x\x04" "bow II; arc] rest of it"},
      {"x\x04" "onionII] Ns", "x\x04" "onion II] Ns"},
      {"a\x04one] b;c\x04two three] d", "a\x04one] b;c\x04two; three] d"},
      {"x\x04  spaced   words", "x\x04spaced; words"},
      {"x\x04I V", "x\x04I; V"},  // a numeral alone stays whole
  };
  for (const Case& c : cases) EXPECT_EQ(formatTranslation(c.in), c.out) << c.in;
}

// The process's installation, as the editor's bridge reaches it.
class TextAnalysisInProcess : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::useLexiconForTheProcess()); }
  void TearDown() override { callTable("DBCLOSEALL"); }
};

TEST_F(TextAnalysisInProcess, BridgeCallOfTheMorphologyCommand) {
  xb::Item r = lexmere::shell::prg_grammar_stage(LegacyText("стол"_ru), -1, 0, 0, 0);
  ASSERT_TRUE(r.isString());
  LegacyView s = r.str();
  // {сто́л [м 1в^Dtable; desk] Ns ,Asi} Ns сто́л; ...
  EXPECT_TRUE(s.starts_with(Bytes("7B E1 E2 AE B1 AB 20 5B AC 20 31 A2 04") + "table; desk] Ns ,Asi} Ns " +
                            Bytes("E1 E2 AE B1 AB 3B 20")))
      << Hex(s.substr(0, 60));
}

// Stage 3 of the wizard, with the analyser's stages played by a stand-in:
// the hypothesis list of stage 2 and the paradigm of stage 3.
TEST_F(TextAnalysisInProcess, StageThreeShowsTheChosenHypothesisAndItsParadigm) {
  const xb::Function* real = xb::Registry::global().find("RMORPH");
  ASSERT_NE(real, nullptr);
  xb::NativeFn realFn = real->fn;
  xb::Registry::global().add("RMORPH", [](xb::Args&) -> xb::Item {
    int64_t stage = xb::memvar::find("BUILD_STAGE")->value.asInt();
    if (stage == 2)
      return xb::makeArray({xb::str("a 1"), xb::str("b 2"), xb::Item::string(LegacyText("слово"_ru) + " 1a")});
    return xb::Item::string(LegacyText("Ns сло'во; Gs сло`ва"_ru));
  });
  struct Restore {
    xb::NativeFn fn;
    ~Restore() { xb::Registry::global().add("RMORPH", fn, xb::kSideEffect); }
  } restore{realFn};
  xb::Item r = lexmere::shell::prg_grammar_stage(LegacyText("слово"_ru), 3, 1, 1, 3);
  ASSERT_TRUE(r.isString());
  EXPECT_EQ(r.str(), "{" + LegacyText("слово"_ru) + " [1a] } Ns " + LegacyText("сло"_ru) + "\xB1" + LegacyText("во; Gs сло"_ru) +
                         "\xDB" + LegacyText("ва"_ru))
      << Hex(r.str());
}

}  // namespace
}  // namespace lang
