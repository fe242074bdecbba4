// SYNTAX and PARSER as expressions reach them: through lxrun, on sentences
// of the test lexicon, with the trees worked out by hand.
#include <gtest/gtest.h>

#include <filesystem>

#include "analyser_fixture.h"
#include "tree_checker.h"

namespace lang {
namespace {

using test::chrs;

class SyntaxLxrun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::prepareRuntime(); }
  void SetUp() override {
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
    // The analyser writes no user dictionary into the shared installation:
    // each test has its own copy.
    test::writeInstallation(dir_.path(), DictionaryFormat::New, test::Lexicon::instance().list);
    test::writeFile(dir_.file("config.str"), "DICTIONARY = " + dir_.path() + "\nLOGPATH = " + dir_.path() + "\n");
  }
  std::vector<std::string> run(const std::vector<std::string>& expressions) {
    return test::runLxrun(dir_.file("config.str"), expressions);
  }
  static std::string syntaxCall(LegacyView sentence, const std::string& rest) {
    return "SYNTAX(" + chrs(sentence) + rest + ")";
  }
  test::TempDir dir_;
};

TEST_F(SyntaxLxrun, TreesOfTheLexiconSentences) {
  struct Case {
    LegacyView sentence;
    size_t words;  // with the copula
    LegacyView tree;
  } cases[] = {
      {"Брат читает"_ru, 2, "[2.1]{subjS}>брат 1.1|{PRED.} читает 2.1|"_ru},
      {"Молодой брат читает книгу"_ru, 4,
       "[2.1]{attr}>молодой 1.1|[3.1]{subjS}>брат 2.1|{PRED.} читает 3.1|[3.1]{objAS}>книгу 4.1|"_ru},
      {"Брат живет в доме"_ru, 4,
       "[2.1]{subjS}>брат 1.1|{PRED.} живет 2.1|[2.1]{advpr}>в 3.1|[3.1]{prep}>доме 4.1|"_ru},
      {"Брат не читает"_ru, 3, "[3.1]{subjS}>брат 1.1|[3.1]{neg}>не 2.1|{PRED.} читает 3.1|"_ru},
      {"Брат и сосед читают"_ru, 4,
       "[4.1]{subjS}>брат 1.1|[1.1]{conj}>и 2.1|[2.1]{coord}>сосед 3.1|{PRED.} читают 4.1|"_ru},
      {"Брат сосед"_ru, 3, "[3.1]{cop}>брат 1.1|[3.1]{cop}>сосед 2.1|{PRED.} /есть/ 3.1|"_ru},
      // "кое-" is a word of its own, which hangs on "что" as its attribute.
      {"Брат видит кое-что"_ru, 4,
       "[2.1]{subjS}>брат 1.1|{PRED.} видит 2.1|[4.2]{attr}>кое 3.2|[2.1]{objAS}>что 4.2|"_ru},
      {"Брат чи-\r\nтает."_ru, 2, "[2.1]{subjS}>брат 1.1|{PRED.} читает 2.1|"_ru},
  };
  std::vector<std::string> calls;
  for (const Case& c : cases) calls.push_back(syntaxCall(c.sentence, ", 1, .T., 30"));
  std::vector<std::string> out = run(calls);
  ASSERT_EQ(out.size(), std::size(cases));
  std::vector<std::pair<std::string, size_t>> trees;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i], cases[i].tree) << test::utf8FromLegacy(cases[i].sentence);
    trees.emplace_back(out[i], cases[i].words);
  }
  test::expectWellFormedTrees(trees);
}

TEST_F(SyntaxLxrun, EveryVariantOfAnAmbiguousSentence) {
  // Either noun may be the subject: object first, then subject first, then
  // no more; the same with the default limit, and all of them from a call
  // with the sentence alone.
  LegacyView sentence = "Мать любит дочь"_ru;
  std::string first("[2.1]{objAW}>мать 1.2|{PRED.} любит 2.1|[2.1]{subjW}>дочь 3.1|"_ru);
  std::string second("[2.1]{subjW}>мать 1.1|{PRED.} любит 2.1|[2.1]{objAW}>дочь 3.2|"_ru);
  std::vector<std::string> out = run({
      syntaxCall(sentence, ", 1, .T., 30"), syntaxCall(sentence, ", 2, .T., 30"), syntaxCall(sentence, ", 3, .T., 30"),
      syntaxCall(sentence, ", 1"), syntaxCall(sentence, ", 2"), test::shown(syntaxCall(sentence, "")),
      // Trace mode is silent.
      "'[' + " + syntaxCall(sentence, ", 0") + " + ']'",
  });
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0], first);
  EXPECT_EQ(out[1], second);
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[3], first);
  EXPECT_EQ(out[4], second);
  EXPECT_EQ(test::unshown(out[5]), "\r\n" + first + "\r\n" + second);
  EXPECT_EQ(out[6], "[]");
  test::expectWellFormedTrees({{first, 3}, {second, 3}});
}

TEST_F(SyntaxLxrun, ParserAndUnparsableSentences) {
  LegacyView unknown = "Брат читает бпрст"_ru;
  std::string diagnostic("<<брат [<{subjS}читает 2.1|] читает [{subjS}>брат 1.1|] >>"_ru);
  std::vector<std::string> out = run({
      // The syntax box asks quietly: nothing; a caller that wants to see why
      // gets the diagnostic for variant 1 only.
      "'[' + " + syntaxCall(unknown, ", 1, .T.") + " + ']'",
      syntaxCall(unknown, ", 1, .F."),
      "'[' + " + syntaxCall(unknown, ", 2, .F.") + " + ']'",
      test::shown("PARSER(" + chrs("Брат читает, мать любит дочь."_ru) + ")"),
      test::shown("PARSER(" + chrs(unknown) + " + '!')"),
      "'[' + PARSER(" + chrs("Брат читает"_ru) + ", 1) + ']'",
  });
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], "[]");
  EXPECT_EQ(out[1], diagnostic);
  EXPECT_EQ(out[2], "[]");
  EXPECT_EQ(test::unshown(out[3]), "[2.1]{subjS}>брат 1.1|{PRED.} читает 2.1|\r\n"
                                   "[2.1]{objAW}>мать 1.2|{PRED.} любит 2.1|[2.1]{subjW}>дочь 3.1|\r\n"
                                   "[2.1]{subjW}>мать 1.1|{PRED.} любит 2.1|[2.1]{objAW}>дочь 3.2|\r\n"_ru);
  EXPECT_EQ(test::unshown(out[4]), diagnostic + "\r\n");
  EXPECT_EQ(out[5], "[]");
}

TEST_F(SyntaxLxrun, CallersAreaAndRecordAreKept) {
  std::string table = dir_.file("t.dbf");
  std::vector<std::string> out = run({
      "DBCREATE('" + table + "', {{'A', 'C', 5, 0}})",
      "DBUSEAREA(.T., 'DBFNTX', '" + table + "', 'T')",
      "DBAPPEND()",
      "DBAPPEND()",
      "DBGOTO(1)",
      syntaxCall("Брат читает"_ru, ", 1, .T.") + " == " + chrs("[2.1]{subjS}>брат 1.1|{PRED.} читает 2.1|"_ru),
      "ALIAS() + LTRIM(STR(RECNO())) + IIF(SELECT('USER') > 0, ' user', '')",
  });
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[5], ".T.");
  EXPECT_EQ(out[6], "T1 user");
}

TEST_F(SyntaxLxrun, UserDictionaryThatCannotBeOpenedEndsTheCall) {
  // "user.dic" is a folder: no shared open can succeed.
  std::filesystem::create_directory(dir_.file("user.dic"));
  std::vector<std::string> out = run({"'[' + " + syntaxCall("Брат читает"_ru, ", 1, .F.") + " + ']'"});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "[]");
  std::string log;
  for (const auto& f : std::filesystem::directory_iterator(dir_.path()))
    if (f.path().extension() == ".log") log += test::readFile(f.path());
  EXPECT_NE(log.find("ERROR: the user dictionary \"user.dic\" could not be opened shared"), std::string::npos) << log;
}

}  // namespace
}  // namespace lang
