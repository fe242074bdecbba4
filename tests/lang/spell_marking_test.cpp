// Spell marking: the marked words of a fixture text (forms of the test
// lexicon and misspellings), checked against hunspell too; the markup rules
// of Smart italic; what the user hears of a check that could not be done.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "analyser_fixture.h"
#include "lang/spell_marking.h"
#include "lang/table_calls.h"
#include "runtime/core/host.h"
#include "shell/bridge_wrappers.h"
#include "shell/cfg_slots.h"

namespace lexmere {
void registerCoreModules();  // the run time as the program has it
}

namespace lang {
namespace {

LegacyText ru(std::string_view utf8) { return test::legacyFromUtf8(utf8); }

// Lines of forms the lexicon makes, misspellings among them, and an empty
// line.
const char* const kText =
    "Брат читает красивую книгу.\r\n"
    "\r\n"
    "Отец писал слова о столе и кнгие.\r\n"
    "Молодой человек видел синее облако и звзеду.\r\n"
    "Example: stopped kisses, happy zoo, hapyp offer.";
const char* const kMisspelt[] = {"кнгие", "звзеду", "hapyp"};

class SpellMarking : public ::testing::Test {
 protected:
  // The editor's progress block calls the shell's status functions.
  static void SetUpTestSuite() {
    static bool registered = (lexmere::registerCoreModules(), true);
    (void)registered;
  }
  void SetUp() override {
    ASSERT_TRUE(test::useLexiconForTheProcess());
    prevHost_ = xb::setHost(&host_);
  }
  void TearDown() override {
    callTable("DBCLOSEALL");
    xb::setHost(prevHost_);
    lexmere::shell::cfg_set(lexmere::shell::CFG_DICTIONARY,
                            xb::Item::string(test::Lexicon::instance().dirs.at(DictionaryFormat::New)));
  }
  xb::ScriptedHost host_;
  xb::Host* prevHost_ = nullptr;
};

TEST_F(SpellMarking, LxspellMarksExactlyTheMisspellings) {
  std::string marked = lexmere::shell::prg_lxSpell(ru(kText));
  EXPECT_EQ(marked, ru("Брат читает красивую книгу.\r\n"
                       "Отец писал слова о столе и \x10кнгие.\r\n"
                       "Молодой человек видел синее облако и \x10звзеду.\r\n"
                       "Example: stopped kisses, happy zoo, \x10hapyp offer.\r\n"));
  EXPECT_TRUE(host_.shown.empty());
}

// hunspell's Russian and English dictionaries reject exactly the words the
// marking marks.
TEST_F(SpellMarking, HunspellAgreesOnWhatIsAWord) {
  if (std::system("hunspell -D </dev/null 2>&1 | grep -q ru_RU && hunspell -D </dev/null 2>&1 | grep -q en_US") != 0)
    GTEST_SKIP() << "hunspell with ru_RU and en_US is not installed";
  test::TempDir tmp;
  test::writeFile(tmp.file("in"), kText);
  std::string cmd = "hunspell -l -i utf-8 -d ru_RU,en_US < " + tmp.file("in");
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  std::string want;
  for (const char* w : kMisspelt) want += std::string(w) + "\n";
  EXPECT_EQ(out, want);
}

TEST_F(SpellMarking, SmartItalicLeavesMarkupAlone) {
  struct Case {
    const char* what;
    std::string line, result;
  } cases[] = {
      {"a rejected word in parentheses", "(кнгие)", "(\\Iкнгие\\i)"},
      {"a comma stays outside", "кнгие, стол", "\\Iкнгие\\i, стол"},
      {"a capitalised word", "Кнгие стол", "Кнгие стол"},
      {"already marked", "\\Iкнгие\\i стол", "\\Iкнгие\\i стол"},
      {"a quoted passage", "'кнгие звзеду' кнгие", "'кнгие звзеду' \\Iкнгие\\i"},
      {"a double-quoted word", "\"кнгие\" кнгие", "\"кнгие\" \\Iкнгие\\i"},
      {"a bold passage", "\\Bкнгие звзеду\\b кнгие", "\\Bкнгие звзеду\\b \\Iкнгие\\i"},
      {"a one-letter word", "ъ кнгие", "ъ \\Iкнгие\\i"},
      {"English", "hapyp zoo", "\\Ihapyp\\i zoo"},
      {"a table row", "\x14кнгие", "\x14кнгие"},
      {"leading and inner spacing", "  стол   кнгие", "  стол   \\Iкнгие\\i"},
  };
  for (const Case& c : cases) EXPECT_EQ(markMisspellings(ru(c.line), "\\I", "\\i").text, ru(c.result)) << c.what;
  // Letters that are not standard (CP866 "ё") are rejected unread.
  EXPECT_EQ(markMisspellings("\xF1" + ru("лка стол"), "\\I", "\\i").text, "\\I\xF1" + ru("лка\\i стол"));
  // The default marks: a capitalised word is checked too.
  EXPECT_EQ(markMisspellings(ru("Кнгие, - 12 стол")).text, ru("\x10Кнгие, - 12 стол"));
  EXPECT_EQ(lexmere::shell::prg_lxItalic(ru("Отец и кнгие\r\n\r\n(звзеду)")),
            ru("Отец и \\Iкнгие\\i\r\n(\\Iзвзеду\\i)\r\n"));
}

TEST_F(SpellMarking, NoDictionaryWarnsOnce) {
  test::TempDir none;
  lexmere::shell::cfg_set(lexmere::shell::CFG_DICTIONARY, xb::Item::string(none.path()));
  host_.gui = true;
  std::string result;
  std::string log = test::logDuring([&] { result = lexmere::shell::prg_lxSpell(ru("кнгие\r\nзвзеду")); });
  EXPECT_EQ(result, ru("кнгие\r\nзвзеду\r\n"));
  EXPECT_NE(log.find("WARNING: "), std::string::npos) << log;
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].title, "Warning");
}

TEST_F(SpellMarking, UserDictionaryThatCannotBeOpenedLeavesTheTextAsItWas) {
  test::TempDir locked;
  test::writeInstallation(locked.path(), DictionaryFormat::New, test::Lexicon::instance().list);
  std::filesystem::create_directory(locked.file("user.dic"));
  callTable("DBCLOSEALL");
  lexmere::shell::cfg_set(lexmere::shell::CFG_DICTIONARY, xb::Item::string(locked.path()));
  host_.gui = true;
  std::string result;
  LegacyText text = ru("кнгие\r\n\r\nстол");
  std::string log = test::logDuring([&] { result = lexmere::shell::prg_lxItalic(text); });
  EXPECT_EQ(result, text);
  EXPECT_NE(log.find("ERROR: "), std::string::npos) << log;
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].title, "Error");
}

// The script level: LXSPELL calls its progress block before every line,
// LXITALIC stops when its step block answers .F.
TEST(SpellScriptLevel, BlocksAndLines) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  test::TempDir dir;
  test::writeFile(dir.file("config.str"),
                  "DICTIONARY = " + test::Lexicon::instance().dirs.at(DictionaryFormat::New) + "\n");
  std::string text = test::chrs(ru("кнгие стол\r\n\r\nзвзеду"));
  std::vector<std::string> out = test::runLxrun(
      dir.file("config.str"),
      {"n := 0", test::shown("LXSPELL(" + text + ", {|i, total| n += total})"), "n",
       test::shown("LXITALIC(" + text + ", {|total| n := total}, {|i| i < 2})"), "n",
       test::shown("SPELL(" + text + ")")});
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(test::unshown(out[1]), ru("\x10кнгие стол\r\n\x10звзеду\r\n"));
  EXPECT_EQ(out[2], "         9");  // three lines, three calls
  EXPECT_EQ(test::unshown(out[3]), ru("\\Iкнгие\\i стол\r\n"));
  EXPECT_EQ(out[4], "         3");
  // The spacing after a line break within a line counts its LF.
  EXPECT_EQ(test::unshown(out[5]), ru("\x10кнгие стол\r\n\r\n \x10звзеду"));
}

TEST(SpellHelpers, MarksAndTests) {
  EXPECT_EQ(addMarks("\"(word),", false, "<", ">"), "\"(<word>),");
  EXPECT_EQ(addMarks("word", true, "<", ">"), "word");
  EXPECT_EQ(addMarks("[x]}", false, "<", ">"), "[<x>]}");
  EXPECT_TRUE(startsWithMark("`'([\\Iword", "\\I"));
  EXPECT_FALSE(startsWithMark("a\\I", "\\I"));
  EXPECT_TRUE(startsWithCapital("(\\BWord"));
  EXPECT_TRUE(startsWithCapital("\"\x80"));
  EXPECT_FALSE(startsWithCapital("\\Bword"));
  EXPECT_TRUE(isStandard("") && isStandard("a") && isStandard("\x80") && isStandard("\xEF"));
  EXPECT_FALSE(isStandard("\xB0") || isStandard("\xF1") || isStandard("\x7F"));
}

}  // namespace
}  // namespace lang
