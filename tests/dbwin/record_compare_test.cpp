/*
 * Checks the previous-record state: saving the current table and record as previous, building
 * search conditions from that record's values, and finding which records and fields of the current
 * table differ from the same-numbered record of the previous table.
 */
#include "dbwin/record_compare.h"
#include "dbwin/search_state.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

class RecordCompareTest : public DbwinTest {
 protected:
  void SetUp() override {
    DbwinTest::SetUp();
    // The previous table and record live in the shared search engine, so each test starts from an
    // empty one rather than what an earlier test left.
    search_engine() = SearchEngine{};
  }
  std::string makeEtym(const std::string& name, const std::vector<std::vector<Item>>& rows) {
    // NUMBER is field 1, PROTO field 2 and MEANING field 3; PROTO and MEANING are the fields the
    // conditions below are built from.
    return makeTable(name, "NUMBER,N,4:PROTO,C,20:MEANING,V,6:", rows);
  }
};

TEST_F(RecordCompareTest, PreviousTableAndRecord) {
  std::string a = makeEtym("a.dbf", {{xb::num(1), xb::str("*kw-"), xb::str("water")}, {xb::num(2), xb::str("*p'at"), xb::str("say \"so\"")}});
  eval("LXUSE('" + a + "', 1)");
  eval("LXGOTO(2)");
  call("LXDB_SAVE_PREVIOUS");
  EXPECT_EQ(call("PREVVALUE", {xb::str(a)}).asInt(), 2);
  EXPECT_EQ(call("PREVVALUE", {xb::str(path("other.dbf"))}).asInt(), 0);
  eval("LXGOTO(1)");
  call("SETPREVREC");
  // The previous table is matched here by its path without the extension.
  EXPECT_EQ(call("PREVVALUE", {xb::str(path("a"))}).asInt(), 1);
  eval("LXGOTO(2)");
  call("SETPREVREC");

  // Quotes of the values never reach the condition's literals.
  EXPECT_EQ(lx_previous(0), "SIMILAR(PROTO, \"*pat\")");
  // With mode 1 the PROTO pair is left as empty literals, so MEANING stays the second pair.
  EXPECT_EQ(lx_previous(1), "SIMILAR(\"\", \"\", MEANING, \"say so\")");
  EXPECT_EQ(lx_previous(2), "SIMILAR(PROTO, \"*pat\", MEANING, \"say so\")");
  EXPECT_EQ(lx_previous(3), "!RECORDEQUAL(recno(), \"" + a + "\")");
  EXPECT_EQ(call("RECNO").asInt(), 2);

  // From another table: the previous one is read in its own area.
  std::string b = makeTable("b.dbf", "WORD,C,10:", {{xb::str("x")}});
  eval("LXUSE('" + b + "', 1)");
  EXPECT_EQ(call("LXPREVIOUS", {xb::num(0)}).asString(), "SIMILAR(PROTO, \"*pat\")");
  EXPECT_EQ(call("LXDBFNAMEEXT").asString(), b);
  // Once the condition is built, no table is left open in the previous table's own area.
  EXPECT_EQ(areas().at(kPreviousArea), nullptr);

  // A table without the field, or a name that would close the literal.
  search_engine().previous_table = b;
  search_engine().previous_record = 1;
  EXPECT_EQ(lx_previous(0), "");
  search_engine().previous_table = path("odd\"name.dbf");
  EXPECT_EQ(lx_previous(3), "");
  search_engine().previous_table.clear();
  EXPECT_EQ(lx_previous(0), "");
}

TEST_F(RecordCompareTest, CompareDatabasesGoesToTheFirstDifferingField) {
  std::string a = makeEtym("a.dbf", {{xb::num(1), xb::str("p1"), xb::str("m1")},
                                     {xb::num(2), xb::str("p2"), xb::str("m2")},
                                     {xb::num(3), xb::str("p3"), xb::str("m3")}});
  std::string b = makeEtym("b.dbf", {{xb::num(1), xb::str("p1"), xb::str("m1")},
                                     {xb::num(2), xb::str("p2"), xb::str("other")},
                                     {xb::num(3), xb::str("p3"), xb::str("m3")}});
  eval("LXUSE('" + a + "', 1)");
  call("LXDB_SAVE_PREVIOUS");
  eval("LXUSE('" + b + "', 1)");
  eval("LXGOTO(1)");
  EXPECT_TRUE(record_equal(1, a));
  EXPECT_FALSE(record_equal(2, a));
  // Field 3, MEANING, is the first field that differs in record 2 ("m2" against "other").
  EXPECT_EQ(call("GETLASTFNO").asInt(), 3);
  EXPECT_EQ(call("GETLASTFNO").asInt(), 1);  // reset once read

  std::string condition = lx_previous(3);
  // The mode 3 condition holds on records that differ from the previous table's record of the same
  // number, so the search stops at record 2.
  EXPECT_EQ(call("LXCONTINUE", {xb::num(4), xb::str(condition), xb::num(4), xb::lgc(true), xb::lgc(false),
                                xb::lgc(false), xb::str("")})
                .asInt(),
            2);
  EXPECT_EQ(call("GETLASTFNO").asInt(), 3);
  // Searching record 2 from field 1 finds MEANING, field 3; starting at field 4, past the last
  // field, finds nothing.
  EXPECT_EQ(call("LXSEARCHINREC", {xb::num(4), xb::num(1)}).asInt(), 3);
  EXPECT_EQ(call("LXSEARCHINREC", {xb::num(4), xb::num(4)}).asInt(), 0);
}

}  // namespace
}  // namespace lexmere::dbwin::test
