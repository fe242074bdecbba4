// The text functions as user expressions evaluated by lxrun.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <filesystem>

#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

struct RunResult {
  int status = -1;
  std::string out;
};

class LxrunTextTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  }

  // Runs lxrun with one -e per expression, in the temporary folder (with
  // the configuration file config, when given).
  RunResult run(const std::vector<std::string>& expressions, const std::string& config = "") {
    std::vector<std::string> args{LEXMERE_LXRUN};
    if (!config.empty()) args.insert(args.end(), {"/C", config});
    for (const std::string& e : expressions) {
      args.push_back("-e");
      args.push_back(e);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    gchar* out = nullptr;
    gint wait = 0;
    const std::string dir = temp("");
    if (!g_spawn_sync(dir.c_str(), argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr,
                      &wait, nullptr))
      return r;
    r.out = out ? out : "";
    g_free(out);
    r.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : 1;
    return r;
  }
};

TEST_F(LxrunTextTest, ConversionsAndIndexingAsExpressions) {
  RunResult r = run({"UTF8(UTF8_TO_LXM(\"Жa€😀\"))", "UTF8_TO_LXM(\"é\")", "\"abc\"[-1]", "s := \"abc\"",
                     "s[2] := \"X\"", "s", "TOSTRING({1, \"x\", .T.})", "HOWMANY(\"aaa\", \"aa\")",
                     "DESTYLE(\"\\X1Smith\\x\")", "VOC(\"word\", -1)", "LEN(UCS2(\"ab\"))",
                     "TOSTRING({{|| 1+2}, {\"a\"=>1}})"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Жa€😀\n{U+00E9}\nc\nabc\nX\naXc\n{1,x,Y}\n         2\nSmith\n.F.\n         4\n{{|| ... },{\"a\"=>1}}\n");
}

TEST_F(LxrunTextTest, TheDefaultFontZeroIsTheLegacyCodePageInstalledBesideThePrograms) {
  RunResult r = run({"UTF8_TO_LXM(\"кошка Ёж\") == CHR(170)+CHR(174)+CHR(232)+CHR(170)+CHR(160)+\" \"+CHR(240)+CHR(166)",
                     "UTF8(CHR(134) + \"{U+0416}\" + CHR(176))"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ".T.\nЖЖа\xCC\x81\n");
}

TEST_F(LxrunTextTest, TheConfigurationsOrderSortsTypedRussian) {
  // Each small letter with its capital as a variant, in the legacy code page
  // (as the fonts' texts were kept) and in UTF-8 (as a text editor or the
  // configuration dialog writes it).
  const std::string alphabet =
      "(аА)(бБ)(вВ)(гГ)(дД)(еЕ)(ёЁ)(жЖ)(зЗ)(иИ)(йЙ)(кК)(лЛ)(мМ)(нН)(оО)(пП)(рР)(сС)(тТ)(уУ)(фФ)(хХ)(цЦ)"
      "(чЧ)(шШ)(щЩ)(ъЪ)(ыЫ)(ьЬ)(эЭ)(юЮ)(яЯ)";
  gchar* legacy = g_convert(alphabet.c_str(), -1, "CP866", "UTF-8", nullptr, nullptr, nullptr);
  ASSERT_NE(legacy, nullptr);
  const std::string orders[] = {legacy, alphabet};
  g_free(legacy);
  for (const std::string& order : orders) {
    const std::string config = write("config.str", "ORDER = " + order + "\n");
    RunResult r = run({"a := {}", "AEVAL({\"яблоко\", \"Ёлка\", \"ель\", \"Борис\", \"жук\", \"арбуз\", \"ёж\"}, "
                       "{|w| AADD(a, UTF8_TO_LXM(w))})",
                       "ASORT(a,,, {|x, y| ORDER(x) < ORDER(y)})", "s := \"\"", "AEVAL(a, {|w| s += UTF8(w) + \" \"})",
                       "s"},
                      config);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with("\nарбуз Борис ель ёж Ёлка жук яблоко \n")) << (&order == &orders[0] ? "CP866" : "UTF-8")
                                                                          << ": " << r.out;
  }
}

// The characters EXTRACT lists are read as ORDER's are: the stress mark
// written as the legacy byte 0xB1 or in UTF-8 (U+0301) is left out of the
// keys, so a stressed word sorts as the word without the mark (мо́ре
// before морс), where the mark in UTF-8 was kept as its two bytes.
TEST_F(LxrunTextTest, TheConfigurationsExtractIsReadAsItsOrderIs) {
  for (const std::string mark : {"\xB1", "\xCC\x81"}) {
    const std::string config = write("config.str", "EXTRACT = -," + mark + "\n");
    RunResult r = run({"_EXTSEQ == '-,' + CHR(177)", "ORDER(UTF8_TO_LXM('мо́ре')) == ORDER(UTF8_TO_LXM('море'))",
                       "ORDER(UTF8_TO_LXM('мо́ре')) < ORDER(UTF8_TO_LXM('морс'))"},
                      config);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ".T.\n.T.\n.T.\n") << (mark.size() == 1 ? "the legacy byte" : "UTF-8");
  }
}

// The samples' configuration sorts Russian and Latin words as a reader
// does: capitals and ё with their small letters and е, accented Latin
// letters with their base letters; an index of a V field built with it
// walks the words in that order.
TEST_F(LxrunTextTest, TheSamplesConfigurationIndexesWordsInAReadersOrder) {
  struct Case {
    std::vector<std::string> given, sorted;
  };
  const Case cases[] = {
      {{"Ёлка", "ёж", "ёлка", "Борис", "Ель", "Яков", "абрикос", "банан", "еда", "ель", "вода", "Вода", "имя",
        "человек", "рука", "книга", "дерево"},
       {"абрикос", "банан", "Борис", "вода", "Вода", "дерево", "еда", "ёж", "ёлка", "Ёлка", "ель", "Ель", "имя",
        "книга", "рука", "человек", "Яков"}},
      {{"Öl", "oben", "Ofen", "ähnlich", "Ast", "Zug", "zahl"}, {"ähnlich", "Ast", "oben", "Ofen", "Öl", "zahl", "Zug"}},
  };
  const std::string config = LEXMERE_SOURCE_DIR "/samples/config.str";
  for (const Case& c : cases) {
    const std::string name = "words" + std::to_string(&c - cases);
    const std::string table = temp(name + ".dbf");
    std::vector<std::string> e = {"LXDBCREATE('" + table + "', 'WORD,V,6:')", "LXUSE('" + table + "')"};
    for (const std::string& w : c.given) e.push_back("DBAPPEND(), FIELDPUT(1, UTF8_TO_LXM('" + w + "'))");
    e.push_back("DBGOTO(3), ORDINDEX('" + temp(name) + "', 'WORD')");
    e.push_back("ORDLISTADD('" + temp(name) + "'), DBGOTOP()");
    e.push_back("s := ''");
    for (size_t i = 0; i < c.given.size(); ++i) e.push_back("s += UTF8(TRIM(FIELDGET(1))) + ' ', DBSKIP()");
    e.push_back("s");
    RunResult r = run(e, config);
    EXPECT_EQ(r.status, 0);
    std::string expected;
    for (const std::string& w : c.sorted) expected += w + " ";
    EXPECT_TRUE(r.out.ends_with("\n" + expected + "\n")) << r.out;
  }
}

TEST_F(LxrunTextTest, IndexPastTheEndIsABoundError) {
  EXPECT_EQ(run({"\"abc\"[4]"}).status, 1);
  EXPECT_EQ(run({"XHB_INDEX(\"abc\", 0)"}).status, 1);
}

}  // namespace
}  // namespace lexmere::text::testing
