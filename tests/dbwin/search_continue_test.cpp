/*
 * Tests LXCONTINUE, which starts a search in a numbered window and then continues it, over a small
 * table opened in work area 1. A search begins with the full argument list and continues with the
 * window number alone. Each call returns the record it lands on, so the tests trace hits forward,
 * back and past the end, where the host shows a message. Locate mode searches for a condition
 * rather than text. SetUp clears the shared search engine, because a search left from one test
 * would otherwise be continued by the next. One test makes the same calls through lxrun and reads
 * its printed output.
 */
#include <sstream>

#include "../runtime/core/lxrun_process.h"
#include "dbwin/search_state.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

// Splits captured output at newlines; getline drops each newline, and a final newline adds no
// empty last line.
std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

class SearchContinueTest : public DbwinTest {
 protected:
  void SetUp() override {
    DbwinTest::SetUp();
    // search_engine() returns the shared engine by reference, so this assignment replaces its
    // state for the whole test.
    search_engine() = SearchEngine{};
  }
  // NAME C, TEXT V: the texts in TEXT, the names in NAME; open in area 1.
  void openTexts(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<std::vector<Item>> values;
    for (const auto& [name, text] : rows) values.push_back({xb::str(name), xb::str(text)});
    std::string file = makeTable("s.dbf", "NAME,C,10:TEXT,V,6:", values);
    eval("LXUSE('" + file + "', '', 1, .T.)");
  }
  // Returns the record number LXCONTINUE answers, which the tests compare with the hit they
  // expect.
  long cont(std::initializer_list<Item> args) { return static_cast<long>(call("LXCONTINUE", args).asInt()); }
};

TEST_F(SearchContinueTest, ThreeHitsAndBackStaysOnTheFirst) {
  // "apple" occurs in records 1, 3 and 5 ("apple", "apple pie", "crabapple"), so a match may start
  // anywhere inside the text.
  openTexts({{"n1", "apple"}, {"n2", "pear"}, {"n3", "apple pie"}, {"n4", "plum"}, {"n5", "crabapple"}});
  host.answers = {};
  EXPECT_EQ(cont({xb::num(7), xb::str("apple"), xb::num(0), xb::lgc(true), xb::lgc(false), xb::lgc(false), xb::str("")}), 1);
  EXPECT_EQ(cont({xb::num(7)}), 3);
  EXPECT_EQ(cont({xb::num(7)}), 5);
  // Empty strings in the middle places and .T. in the fifth place step back through the hits
  // already found.
  auto back = [&] { return cont({xb::num(7), xb::str(""), xb::str(""), xb::str(""), xb::lgc(true)}); };
  EXPECT_EQ(back(), 3);
  EXPECT_EQ(back(), 1);
  EXPECT_EQ(back(), 1);
  EXPECT_EQ(call("RECNO").asInt(), 1);
  // Forward again walks the records found before searching on.
  EXPECT_EQ(cont({xb::num(7), xb::str(""), xb::str(""), xb::str(""), xb::lgc(false)}), 3);
  EXPECT_EQ(cont({xb::num(7)}), 5);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(cont({xb::num(7)}), 5);  // nothing more: the record count
  // The end message appears only once, on the call that finds nothing further.
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "End of search!");
  EXPECT_EQ(host.shown[0].title, "Search");
  // The entry answers its text and, copied to another window, its mode.
  EXPECT_EQ(call("LXCONTINUE", {xb::num(7), xb::lgc(true)}).asString(), "apple");
  // A number as the second argument copies this window's search to window 8; the call then answers
  // 0 rather than a record.
  EXPECT_EQ(call("LXCONTINUE", {xb::num(7), xb::num(8)}).asInt(), 0);
  EXPECT_EQ(call("LXCONTINUE", {xb::num(8), xb::lgc(true)}).asString(), "apple");
}

TEST_F(SearchContinueTest, LinkResolverSearchesSilently) {
  openTexts({{"n1", "apple"}});
  LinkResolverSearch quiet;
  // "melon" has no hit, yet no message is shown while `quiet` is alive; the call answers 1.
  EXPECT_EQ(cont({xb::num(1), xb::str("melon"), xb::num(0), xb::lgc(true), xb::lgc(false), xb::lgc(false), xb::str("")}), 1);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(SearchContinueTest, FieldOfTheRecordHoldingTheSearch) {
  openTexts({{"apple", "pear"}, {"plum", "an apple"}});
  cont({xb::num(2), xb::str("apple"), xb::num(0), xb::lgc(true), xb::lgc(false), xb::lgc(false), xb::str("")});
  area().goTo(1);
  // LXSEARCHINREC answers the given field number when that field of the current record holds the
  // window's search text, and 0 when it does not: NAME "apple" gives 1, while TEXT "pear" gives 0.
  EXPECT_EQ(call("LXSEARCHINREC", {xb::num(2), xb::num(1)}).asInt(), 1);
  EXPECT_EQ(call("LXSEARCHINREC", {xb::num(2), xb::num(2)}).asInt(), 0);
  area().goTo(2);
  // Without a field number it answers the field that holds the text: "an apple" is in TEXT, field
  // 2.
  EXPECT_EQ(call("LXSEARCHINREC", {xb::num(2)}).asInt(), 2);
}

TEST_F(SearchContinueTest, LocateModeSkipsOneRecordWhenContinuing) {
  openTexts({{"a", "x"}, {"b", "y"}, {"a", "z"}, {"c", "w"}});
  area().goTo(1);
  auto locate = [&](const char* condition) {
    // The third argument 1 selects locate mode, so the text is a condition; 0 elsewhere searches
    // for plain text.
    return cont({xb::num(3), xb::str(condition), xb::num(1), xb::lgc(true), xb::lgc(false), xb::lgc(false), xb::str("")});
  };
  EXPECT_EQ(locate("NAME = \"a\""), 1);
  EXPECT_EQ(cont({xb::num(3)}), 3);
  // Only records 1 and 3 have NAME "a". Continuing past the last match answers 4, the last record,
  // and shows the locate message instead.
  EXPECT_EQ(cont({xb::num(3)}), 4);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "End of search.");
  EXPECT_EQ(host.shown[0].title, "Locate");
  // One quoted literal: only the records holding it are tested; at the end
  // the full-text search's message, and the last hit stays current.
  area().goTo(1);
  EXPECT_EQ(locate("NAME = 'a'"), 1);
  EXPECT_EQ(cont({xb::num(3)}), 3);
  EXPECT_EQ(cont({xb::num(3)}), 3);
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[1].text, "End of search!");
}

TEST_F(SearchContinueTest, ThroughLxrun) {
  std::string file = path("s.dbf");
  auto r = lxtest::evalWithLxrun({
      "LXDBCREATE('" + file + "', 'NAME,C,10:TEXT,V,6:')",
      "LXUSE('" + file + "', '', 1, .T.)",
      "AEval({'apple', 'pear', 'apple pie'}, {|x| DBAppend(), FieldPut(2, x)})",
      "DBAppend()", "FieldPut(1, 'apple')", "DBCommit()", "DBGoTop()",
      "LXCONTINUE(5, 'apple', 0, .T., .F., .F., '')",
      "LXCONTINUE(5)", "LXCONTINUE(5)", "LXCONTINUE(5)",
      "LXCONTINUE(5, \"NAME = 'apple'\", 1, .T., .F., .F., '')",
  });
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out = lines(r.out);
  // Guards the `end() - 5` below, which would point before the start if lxrun printed fewer than
  // five lines.
  ASSERT_GE(out.size(), 5u);
  std::vector<std::string> tail(out.end() - 5, out.end());
  // The five results of the LXCONTINUE calls, right-aligned in ten columns. The text hits are
  // records 1 and 3, and NAME "apple" makes record 4 a hit. The next continue stays on 4, and so
  // does the quoted-literal locate.
  EXPECT_EQ(tail, (std::vector<std::string>{"         1", "         3", "         4", "         4", "         4"}));
  // With lxrun, the end message is expected in the error stream.
  EXPECT_NE(r.err.find("End of search!"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lexmere::dbwin::test
