// The link resolver and the commands built on it, on a small family of
// tables: an etymological file with RUS and RUSNUM, the language's file
// ruset.dbf, a parent "1" file with FAMILY, a word list, and both bars
// dictionaries.
#include <filesystem>

#include "dbwin/link_commands.h"
#include "dbwin/search_state.h"
#include "dbwin_test_env.h"
#include "runtime/core/registry.h"
#include "text/encoding_config.h"
#include "../runtime/core/lxrun_process.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

// What EDITNEW was asked to open.
std::vector<std::pair<std::string, long>>& opened() {
  static std::vector<std::pair<std::string, long>> calls;
  return calls;
}
Item fakeEditNew(xb::Args& a) {
  opened().emplace_back(std::string(a.strAt(0)), static_cast<long>(a.intAt(1)));
  return xb::lgc(true);
}

class LinkResolverTest : public DbwinTest {
 protected:
  void SetUp() override {
    DbwinTest::SetUp();
    canary_ = path("canary.txt");
    writeFile("canary.txt", "alive");
    // The text that would erase the canary if it were ever evaluated names
    // it through a variable: a path in the text would put the test folder's
    // random name into the records that searches for "p7" and the like scan.
    xb::memvar::declarePublic("CANARY")->value = xb::str(canary_);
    evil_ = "it's \"q\" ]+FERASE(CANARY)+[";
    std::vector<std::vector<Item>> rows;
    for (int i = 1; i <= 15; ++i)
      rows.push_back({xb::str(i == 3 ? evil_ : "p" + std::to_string(i)), xb::str("m" + std::to_string(i))});
    ruset_ = makeTable("ruset.dbf", "PROTO,C,90:MEANING,C,10:", rows);
    slavet_ = makeTable("slavet.dbf", "PROTO,C,10:RUS,C,90:RUSNUM,N,4:PRNUM,N,4:",
                        {{xb::str("a"), xb::str("p12"), xb::num(12), xb::num(2)},
                         {xb::str("b"), xb::str("p7"), xb::num(0), xb::num(0)},
                         {xb::str("c"), xb::str(evil_), xb::num(0), xb::num(0)},
                         {xb::str("d"), xb::str("x"), xb::num(99), xb::num(0)}});
    makeTable("slav1.dbf", "FAMILY,C,10:", {{xb::str("nostr")}});
    nostret_ = makeTable("nostret.dbf", "PROTO,C,10:SLAV,C,10:",
                         {{xb::str("n1"), xb::str("s1")}, {xb::str("n2"), xb::str("s2")}});
    wordlist_ = makeTable("wl.dbf", "NUMBER,N,3:WORD,C,10:RUS,C,90:RUSNUM,N,4:",
                          {{xb::num(1), xb::str("w"), xb::str("p7"), xb::num(0)}});
    writeFile("wl.inf", "PROTO = ruset\r\n");
  }
  void TearDown() override {
    areas().close(15);
    DbwinTest::TearDown();
  }
  void use(const std::string& file, int record) {
    eval("LXUSE('" + file + "', 1)");
    eval("DBGOTO(" + std::to_string(record) + ")");
  }
  // LXLINK(field[, lookup]) as {text, record}.
  std::pair<std::string, long> link(const std::string& args) {
    Item r = eval("LXLINK(" + args + ")");
    if (!r.isArray() || r.arrayLen() < 2) return {"?", -1};
    return {r.elements()[0].asString(), static_cast<long>(r.elements()[1].asInt())};
  }
  bool shown(const std::string& text) {
    for (const auto& s : host.shown)
      if (s.text == text) return true;
    return false;
  }

  std::string canary_, evil_, ruset_, slavet_, nostret_, wordlist_;
};

TEST_F(LinkResolverTest, FieldsOfAnEtymologicalFileAndAWordList) {
  use(slavet_, 1);
  EXPECT_EQ(link("'RUSNUM'"), std::make_pair(ruset_, 12L));
  EXPECT_EQ(link("'RUS'"), std::make_pair(ruset_, 12L));
  EXPECT_EQ(eval("MATCH('RUSNUM', 'MEANING')").asString(), "m12");
  EXPECT_EQ(eval("RECNO()").asInt(), 1);
  // Without a number the text is found in PROTO, compared as data: quotes
  // and brackets neither break nor inject.
  use(slavet_, 2);
  EXPECT_EQ(link("'RUSNUM'"), std::make_pair(ruset_, 7L));
  use(slavet_, 3);
  EXPECT_EQ(link("'RUS'"), std::make_pair(ruset_, 3L));
  EXPECT_TRUE(std::filesystem::exists(canary_));
  // A lookup text replaces the field's.
  EXPECT_EQ(link("'RUS', 'p9'"), std::make_pair(ruset_, 9L));
  // A number past the end: the target's record at opening (the one it was
  // closed on), and the user is told.
  use(slavet_, 4);
  EXPECT_EQ(link("'RUSNUM'"), std::make_pair(ruset_, 15L));
  EXPECT_TRUE(shown("End of search!"));
  // The parent family through the "1" file; it is remembered as PROTO.
  use(slavet_, 1);
  EXPECT_EQ(link("'PRNUM'"), std::make_pair(nostret_, 2L));
  EXPECT_NE(readFile("slavet.inf").find("nostret.dbf"), std::string::npos);
  // A word list's language field whose NUM companion is 0.
  use(wordlist_, 1);
  EXPECT_EQ(link("'RUS'"), std::make_pair(ruset_, 7L));
  EXPECT_EQ(eval("SELECT()").asInt(), 1);
  EXPECT_FALSE(search_engine().suppress);
  EXPECT_FALSE(search_engine().resolving_links);
}

TEST_F(LinkResolverTest, FileNamesAndPrinting) {
  use(slavet_, 1);
  EXPECT_EQ(eval("LXLINK('RUSNUM', .F.)").asString(), ruset_);
  EXPECT_EQ(eval("LXLINK('GONE', .F.)").asString(), "");
  EXPECT_EQ(eval("LXLINK('PRNUM', .F.)").asString(), "");
  EXPECT_EQ(areas().at(15), nullptr);
  // A missing target without a text asked for is reported.
  EXPECT_EQ(link("'GONE'"), std::make_pair(std::string(), 0L));
  EXPECT_TRUE(shown(path("gone.dbf") + " not found!"));
  // "__PRINT__" without a number leaves the target open and selected.
  use(slavet_, 2);
  EXPECT_EQ(link("'RUSNUM', '__PRINT__'"), std::make_pair(ruset_, 0L));
  EXPECT_EQ(eval("SELECT()").asInt(), 15);
  EXPECT_TRUE(eval("USED()").asLogical());
}

TEST_F(LinkResolverTest, ConsultTheDictionaries) {
  Item consult = xb::makeArray({xb::makeArray({xb::str(ruset_), xb::str("PROTO")})});
  shell::cfg_set(shell::CFG_CONSULT, consult);
  use(slavet_, 1);
  EXPECT_NE(eval("LXCONSULT('\\Bp(1)2.\\b', 1)").asString().find("m12"), std::string::npos);
  EXPECT_EQ(eval("LXCONSULT('p12', 2)").asString(), "");
  std::filesystem::create_directories(path("dict"));
  makeTable("dict/nbars.dbf", "WORD,C,10:", {{xb::str("apple")}, {xb::str("house")}, {xb::str("zebra")}});
  makeTable("dict/rusbars.dbf", "RUSSIAN,C,10:", {{xb::str("\xA0\xA1")}, {xb::str("\xA4\xAE\xAC")}});
  EXPECT_EQ(eval("LXCONSULTBARS('house')").asString(), "");  // no dictionary folder yet
  shell::cfg_set(shell::CFG_DICTIONARY, xb::str(path("dict")));
  EXPECT_NE(eval("LXCONSULTBARS('\\Bhouse\\b.')").asString().find("house"), std::string::npos);
  EXPECT_NE(eval("LXCONSULT('(\xA4\xAE\xAC)', -1)").asString().find("\xA4\xAE\xAC"), std::string::npos);
  EXPECT_EQ(strip_for_lookup("\\Ba (b)\\b, c\\\\d", " .()"), "ab,c\\\\d");
}

// A style code right after a character the font reads as several letters
// is still a style code to leave out of the looked-up word.
TEST_F(LinkResolverTest, AStyleCodeAfterAMultiCharacterEntryIsLeftOut) {
  text::encoding_registry_rebuild(
      xb::makeArray({xb::makeArray({xb::str(std::string(LEXMERE_FIXTURES) + "/text/legacy.lst"), xb::str("Sans")})}));
  // DE DF is one entry of the fixture's font ("\x1da\x1de").
  const std::string stripped = strip_for_lookup("\xDE\xDF\\By\\b.", " .");
  text::encoding_registry_rebuild(xb::Item::array());
  EXPECT_EQ(stripped, "\xDE\xDFy");
}

TEST_F(LinkResolverTest, FollowingLinks) {
  xb::Registry::global().add("EDITNEW", fakeEditNew);
  opened().clear();
  use(slavet_, 1);
  eval("LXHYPERLINK('\\X<nothere>t\\x')");
  EXPECT_TRUE(shown("Broken link!"));
  EXPECT_TRUE(eval("USED()").asLogical());
  eval("LXHYPERLINK('\\X<0.3>c\\x')");
  EXPECT_FALSE(eval("USED()").asLogical());
  use(slavet_, 1);
  eval("LXHYPERLINK('\\X<ruset>p7\\x')");
  ASSERT_EQ(opened().size(), 2u);
  EXPECT_EQ(opened()[0], std::make_pair(slavet_, 3L));
  EXPECT_EQ(opened()[1], std::make_pair(ruset_, 7L));
  EXPECT_TRUE(search_engine().insensitive);
}

TEST_F(LinkResolverTest, DeletingLinkedRecordsAsksOnlyAboutTheNamedRecord) {
  use(slavet_, 1);
  host.forms.push_back({});  // yes
  EXPECT_EQ(eval("LXDELETELINKED()").asInt(), 1);
  ASSERT_EQ(host.formTitles.size(), 1u);
  EXPECT_EQ(host.formTitles[0], "Really delete record 12 in file " + ruset_ + "?");
  EXPECT_TRUE(eval("DELETED()").asLogical());
  use(ruset_, 12);
  EXPECT_TRUE(eval("DELETED()").asLogical());
  use(slavet_, 4);  // RUSNUM 99, past the end of ruset.dbf
  EXPECT_EQ(eval("LXDELETELINKED()").asInt(), 0);
  EXPECT_EQ(host.formTitles.size(), 1u);
  EXPECT_TRUE(eval("DELETED()").asLogical());
  use(ruset_, 1);
  EXPECT_FALSE(eval("DELETED()").asLogical());
}

TEST_F(LinkResolverTest, ThroughLxrun) {
  lxtest::LxrunResult r = lxtest::runLxrun({"-e", "LXUSE('" + slavet_ + "', 1) > 0", "-e", "DBGOTO(1)", "-e", "LXLINK('RUSNUM')[2]",
                                            "-e", "LXLINK('RUSNUM', .T.) == '" + ruset_ + "'", "-e",
                                            "PARENTFILE('" + slavet_ + "') == '" + nostret_ + "'"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ".T.\nNIL\n        12\n.T.\n.T.\n");
}

}  // namespace
}  // namespace lexmere::dbwin::test
