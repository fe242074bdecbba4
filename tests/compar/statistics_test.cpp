// The wordlist statistics of computed columns: stability of a meaning, root
// frequencies and the greatest root number.
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

class Statistics : public ComparTest {
 protected:
  // A wordlist of ABC, DEF, GHI whose meaning 2 has three records with the
  // roots {4, 4, 7}, {4, 0, 0}, {4, 0, 0}, and 57 in ABCNUM of meaning 23.
  void SetUp() override {
    ComparTest::SetUp();
    ASSERT_TRUE(createWordlist(path("fam"), {"abc", "def", "ghi"}));
    ASSERT_GT(openTable(path("fam"), "", false, false), 0);
    xb::rdd::WorkArea& a = *currentArea();
    auto setRoots = [&](uint32_t rec, int abc, int def, int ghi) {
      a.goTo(rec);
      a.putValue(4, xb::Item::integer(abc));
      a.putValue(6, xb::Item::integer(def));
      a.putValue(8, xb::Item::integer(ghi));
    };
    // Records 3 and 4 become the synonyms of meaning 2.
    for (uint32_t rec : {3u, 4u}) {
      a.goTo(rec);
      a.putValue(1, xb::Item::integer(2));
    }
    setRoots(2, 1, 1, 2);
    setRoots(3, 4, 4, 7);
    setRoots(4, 4, 0, 0);
    setRoots(5, 4, 0, 0);
    a.goTo(5);
    a.putValue(1, xb::Item::integer(2));
    setRoots(24, 57, 3, 0);
    a.goTo(24);
    a.putValue(1, xb::Item::integer(23));
  }
};

TEST_F(Statistics, StabilityOfAMeaning) {
  xb::rdd::WorkArea& a = *currentArea();
  for (uint32_t rec : {3u, 4u, 5u}) {
    a.goTo(rec);
    EXPECT_DOUBLE_EQ(eval("STABINDX()").asDouble(), 4.0 / 3) << rec;
    EXPECT_EQ(eval("STABNUM()").asString(), "         4");
    EXPECT_EQ(eval("LXROOTFREQUENCIES()").asString(), "4:4 7:1");
    EXPECT_EQ(a.recNo(), rec);  // the pointer stays
  }
  a.goTo(2);  // meaning 1: roots 1, 1, 2
  EXPECT_DOUBLE_EQ(eval("STABINDX()").asDouble(), 2.0 / 3);
  EXPECT_EQ(eval("LXROOTFREQUENCIES()").asString(), "1:2 2:1");
  xb::Item pairs = eval("LXROOTFREQUENCIES(NIL, 'array')");
  ASSERT_EQ(pairs.arrayLen(), 2u);
  EXPECT_EQ(pairs.elements()[0].elements()[0].asInt(), 1);
  EXPECT_EQ(pairs.elements()[0].elements()[1].asInt(), 2);
  // A field range limits the fields: DEF (its text field) and GHINUM.
  a.goTo(4);
  EXPECT_EQ(eval("LXROOTFREQUENCIES('DEF,8')").asString(), "4:1 7:1");
  EXPECT_EQ(eval("LXROOTFREQUENCIES('5-6')").asString(), "4:1");
  a.goTo(10);  // nothing entered
  EXPECT_DOUBLE_EQ(eval("STABINDX()").asDouble(), 0);
  EXPECT_EQ(eval("STABNUM()").asString(), "");
}

TEST_F(Statistics, GreatestRootNumber) {
  xb::rdd::WorkArea& a = *currentArea();
  a.goTo(40);
  EXPECT_EQ(eval("MAXNUMBER()").asString(), "57 in ABCNUM, number 23");
  EXPECT_EQ(a.recNo(), 40u);
  EXPECT_EQ(eval("MAXNUMBER(3)").asString(), "7 in GHINUM, number 2");
  // On a table that is not a wordlist it reports 0 and names the table in
  // the wordlist error.
  std::vector<NewField> other = {{"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 20, 0, ""}, {"PRNUM", 'N', 4, 0, ""},
                                 {"X", 'N', 4, 0, ""}};
  ASSERT_TRUE(createTable(path("other"), other));
  ASSERT_GT(openTable(path("other"), "", false, false), 0);
  EXPECT_EQ(eval("MAXNUMBER()").asString(), "0 in , number 0");
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, path("other") + ".dbf is not a proper wordlist file!");
}

}  // namespace
}  // namespace lexmere::compar::test
