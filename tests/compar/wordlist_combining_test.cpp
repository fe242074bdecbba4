// Combining the wordlists of subordinate families into a parent wordlist.
#include "compar/wordlist_combining.h"
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

using xb::Item;

class WordlistCombining : public ComparTest {
 protected:
  // A wordlist of two languages whose roots are the meaning numbers, and
  // its etymological file mapping root n to PRNUM 100 + n for n ≤ 50.
  void makeSource(const std::string& name, const std::vector<std::string>& languages) {
    ASSERT_TRUE(createWordlist(path(name), languages));
    int area = openTable(path(name + ".dbf"), "", false, false);
    xb::rdd::WorkArea& w = *areaAt(area);
    for (int n = 0; n <= 110; ++n) {
      w.goTo(static_cast<uint32_t>(n + 1));
      for (size_t l = 0; l < languages.size(); ++l) {
        int pos = static_cast<int>(3 + 2 * l);
        w.putValue(pos, Item::string(n == 0 ? "20" : languages[l] + std::to_string(n)));
        if (n > 0) w.putValue(pos + 1, Item::integer(n == 3 ? -1 : n));
      }
    }
    closeArea(area);
    ASSERT_TRUE(createTable(path(name + "et"), {{"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 20, 0, ""},
                                               {"PRNUM", 'N', 4, 0, ""}}));
    area = openTable(path(name + "et.dbf"), "", false, false);
    for (int n = 1; n <= 50; ++n) {
      areaAt(area)->append(true);
      areaAt(area)->putValue(1, Item::integer(n));
      areaAt(area)->putValue(3, Item::integer(100 + n));
    }
    closeArea(area);
  }
  // NUMBER, field text and field number of every record.
  std::vector<std::string> rows(const std::string& table, const std::string& language) {
    std::vector<std::string> out;
    int area = openTable(path(table), "", true, true);
    xb::rdd::WorkArea& t = *areaAt(area);
    for (t.goTop(); !t.eof(); t.skip(1))
      out.push_back(std::to_string(static_cast<int>(fieldNumber(t, 1))) + " " + fieldText(t, fieldPos(t, language)) +
                    " " + std::to_string(static_cast<int>(fieldNumber(t, fieldPos(t, language + "NUM")))));
    closeArea(area);
    return out;
  }
};

TEST_F(WordlistCombining, SubordinateListsMergeOnTheParentsLevel) {
  makeSource("suba", {"abc", "def"});
  makeSource("subb", {"ghi"});
  // A synonym in suba for meaning 1.
  int area = openTable(path("suba.dbf"), "", false, false);
  areaAt(area)->append(true);
  areaAt(area)->putValue(1, Item::integer(1));
  areaAt(area)->putValue(2, Item::string("All"));
  areaAt(area)->putValue(3, Item::string("abc1b"));
  areaAt(area)->putValue(4, Item::integer(60));
  closeArea(area);
  // The parent's secondary file names the two families.
  ASSERT_TRUE(createTable(path("parentet"), {{"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 30, 0, ""},
                                             {"SUBA", 'C', 15, 0, ""}, {"SUBANUM", 'N', 4, 0, ""},
                                             {"SUBB", 'C', 15, 0, ""}, {"SUBBNUM", 'N', 4, 0, ""}}));
  ASSERT_TRUE(eval("COMBLISTS(" + lit("parentet") + ")").asLogical());
  std::vector<std::string> abc = rows("parent.dbf", "ABC"), ghi = rows("parent.dbf", "GHI");
  ASSERT_EQ(abc.size(), 112u);  // the header, 110 meanings, one synonym
  EXPECT_EQ(abc[0], "0 20 0");
  EXPECT_EQ(abc[1], "1 abc1 101");
  EXPECT_EQ(abc[2], "1 abc1b -99");  // root 60 has no etymon
  EXPECT_EQ(abc[4], "3 abc3 -1");    // no data stays
  EXPECT_EQ(ghi[1], "1 ghi1 101");
  EXPECT_EQ(ghi[2], "1  0");
  EXPECT_EQ(abc[111], "110 abc110 -99");
  EXPECT_NE(host.console.find("Processing suba"), std::string::npos);

  makeSource("subc", {"abc"});
  EXPECT_FALSE(combine_wordlists({path("suba"), path("subc")}, path("other")));
  EXPECT_EQ(host.shown.back().text, "Duplicate fieldname: ABC");

  // A result named after a list it combines is refused before it is made.
  const std::string before = readFile("suba.dbf") + readFile("suba.var");
  EXPECT_FALSE(combine_wordlists({path("suba"), path("subb")}, path("SUBA.dbf")));
  EXPECT_NE(host.shown.back().text.find("Cannot write"), std::string::npos) << host.shown.back().text;
  EXPECT_EQ(readFile("suba.dbf") + readFile("suba.var"), before);
}

// A name that is no secondary etymological file, or one that does not
// exist, is answered with a message; nothing is made.
TEST_F(WordlistCombining, AWrongFamilyNameIsToldAndNothingIsMade) {
  makeSource("germrom", {"abc"});
  struct Case {
    std::string name, title, text;
  } cases[] = {
      {"germrom", "Error", path("germrom") + " is not a proper secondary etymological file!"},
      {"germrom.dbf", "Error", path("germrom.dbf") + " is not a proper secondary etymological file!"},
      {"romet", "Warning", path("romet") + " not found. Check your directory."},
  };
  for (const Case& c : cases) {
    host.shown.clear();
    EXPECT_FALSE(eval("COMBLISTS(" + lit(c.name) + ")").asLogical()) << c.name;
    ASSERT_EQ(host.shown.size(), 1u) << c.name;
    EXPECT_EQ(host.shown[0].title, c.title);
    EXPECT_EQ(host.shown[0].text, c.text);
  }
  EXPECT_FALSE(std::filesystem::exists(path("rom.dbf")));
  // A cancelled question stays silent.
  host.shown.clear();
  EXPECT_FALSE(eval("COMBLISTS('')").asLogical());
  EXPECT_TRUE(host.shown.empty());
}

}  // namespace
}  // namespace lexmere::compar::test
