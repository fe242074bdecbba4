// QSEARCH, QQSEARCH and SEEK_IT on a headword table sorted by its words,
// with homonym numbers, without and with an NTX index; PREPROSS.
#include "assist_test_env.h"
#include "db/record_search.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class RecordSearch : public AssistTest {
 protected:
  // Builds heads.dbf with eight records sorted by HEAD, where record k holds NUM k*10, so "bark"
  // is record 4 with NUM 40 and "dog" is record 8.
  void SetUp() override {
    AssistTest::SetUp();
    // Sorted by HEAD; "can-can" sorts before "canal" as written but after it
    // once the hyphen is dropped.
    std::vector<std::vector<Item>> rows;
    int n = 0;
    for (const char* w : {"abate", "bank I", "bank II", "bark", "can-can", "canal", "cat", "dog"})
      rows.push_back({xb::str(w), xb::num(++n * 10)});
    makeTable("heads.dbf", "HEAD,C,20:NUM,N,5:", rows);
  }
  // Calls a registered function and narrows its integer result to long, so each expectation
  // compares a plain record number.
  long n(std::string_view fn, std::initializer_list<Item> args) { return static_cast<long>(call(fn, args).asInt()); }
};

// QSEARCH answers the record where the value is found or would be inserted, so a value past every
// key gives recCount+1, here 9.
TEST_F(RecordSearch, QSearchGivesTheInsertionRecord) {
  struct Case {
    Item value;
    Item field;
    long record;
  } cases[] = {
      {xb::str("bank"), xb::str("HEAD"), 2},  {xb::str("bank II"), xb::str("head"), 3},
      {xb::str("bark"), xb::num(1), 4},       {xb::str("aa"), xb::str("HEAD"), 1},
      {xb::str("cat."), xb::str("HEAD"), 7},  {xb::str("zebra"), xb::str("HEAD"), 9},
      {xb::num(40), xb::str("NUM"), 4},       {xb::str("45"), xb::str("NUM"), 5},
      {xb::num(99), xb::str("NUM"), 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(xb::displayString(c.value));
    EXPECT_EQ(n("QSEARCH", {c.value, c.field}), c.record);
  }
  // A field that does not exist gives record 1, as does an empty table.
  EXPECT_EQ(n("QSEARCH", {xb::str("x"), xb::str("NOSUCH")}), 1);
  call("LXUSE");
  makeTable("empty.dbf", "HEAD,C,20:", {});
  EXPECT_EQ(n("QSEARCH", {xb::str("bank"), xb::str("HEAD")}), 1) << "an empty table";
}

// Each case pairs a text with the normal form PREPROSS gives it: lower case, with hyphens,
// apostrophes, brackets, commas, full stops, blanks and backslash codes gone. A homonym number
// goes away unless keep is true, and then it stays joined to the word. Text starting with \x01
// comes back unchanged.
TEST_F(RecordSearch, PreprossNormalisesHeadwords) {
  struct Case {
    std::string text;
    bool keep;
    std::string normal;
  } cases[] = {{"Can-Can II", false, "cancan"},   {"bank II", true, "bankii"},  {"bank I", false, "bank"},
               {"O'Neil (x), y.", false, "oneilxy"}, {"\\Bbold\\b", false, "bold"}, {"\x01" "Font", false, "\x01" "Font"},
               {"", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(db::prepross(c.text, c.keep), c.normal);
  }
}

TEST_F(RecordSearch, QQSearchFindsNormalisedWordsAndLooksAround) {
  // QQSEARCH compares normalised words, so "Bank" and "CAT" find their headwords whatever their
  // case.
  EXPECT_EQ(n("QQSEARCH", {xb::str("Bank"), xb::str("HEAD")}), 2);
  EXPECT_EQ(n("QQSEARCH", {xb::str("bank II"), xb::str("HEAD")}), 3) << "a blank keeps the homonym number";
  EXPECT_EQ(n("QQSEARCH", {xb::str("CAT"), xb::str("HEAD")}), 7);
  // The bisection lands on "cat"; the look around finds "can-can".
  EXPECT_EQ(n("QQSEARCH", {xb::str("cancan"), xb::str("HEAD")}), 5);
  // Besides its result, QQSEARCH leaves the area on the record it found.
  EXPECT_EQ(area().recNo(), 5u);
  EXPECT_EQ(n("QQSEARCH", {xb::str("zzz"), xb::str("HEAD")}), 9);
  EXPECT_EQ(n("QQSEARCH", {xb::str("bank"), xb::str("NOSUCH")}), 1);
}

TEST_F(RecordSearch, SeekItWithoutAndWithAnIndex) {
  // With no arguments SEEK_IT returns NIL.
  EXPECT_TRUE(call("SEEK_IT").isNil());
  // Starting on record 6 shows that the seek moves the area.
  area().goTo(6);
  EXPECT_EQ(n("SEEK_IT", {xb::str("bark"), xb::str("HEAD")}), 4);
  EXPECT_EQ(area().recNo(), 4u);
  // The area is still on record 4 from the seek before.
  EXPECT_EQ(n("SEEK_IT", {xb::str("bark")}), 4) << "no field: the current record";

  ASSERT_TRUE(call("INDEX", {xb::str(path("heads.ntx")), xb::str("HEAD")}).asLogical());
  area().orderListAdd(path("heads.ntx"), "");
  // The key built from HEAD is its first field padded to the field's width of 20.
  EXPECT_EQ(area().orderInfo(xb::rdd::DBOI_EXPRESSION, {}, Item()).asString(), "PADR(LXFIELDGET(1) ,20)");
  struct Case {
    std::string value;
    long record;
  } cases[] = {{"bank", 2}, {"\"bark\"", 4}, {"  cat ", 7}, {"bank II", 3}, {"can", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(n("SEEK_IT", {xb::str(c.value), xb::str("HEAD")}), c.record);
    EXPECT_EQ(area().recNo(), static_cast<uint32_t>(c.record));
  }
  area().goTo(6);
  EXPECT_EQ(n("SEEK_IT", {xb::str("zzz"), xb::str("HEAD")}), 6) << "at the end the former record stays";
  EXPECT_EQ(area().recNo(), 6u);
  // SEEK_IT turns soft seek on only for its own seek and leaves the setting off afterwards.
  EXPECT_FALSE(xb::sets().softSeek) << "soft seek only for the call";

  // A key without GETFIELD: the value goes into the innermost argument.
  call("LXUSE");
  openTable("heads.dbf");
  ASSERT_TRUE(call("INDEX", {xb::str(path("upper.ntx")), xb::str("UPPER(HEAD)"), xb::lgc(false)}).asLogical());
  area().orderListAdd(path("upper.ntx"), "");
  // "Bark" still finds "bark" through the UPPER(HEAD) key.
  EXPECT_EQ(n("SEEK_IT", {xb::str("Bark"), xb::str("HEAD")}), 4);
  // Nothing matches this value, so the area stays on record 4 from the seek before.
  EXPECT_EQ(n("SEEK_IT", {xb::str("it's \"odd\""), xb::str("HEAD")}), 4) << "a quote cannot break the key";

  call("LXUSE");
  openTable("heads.dbf");
  ASSERT_TRUE(call("INDEX", {xb::str(path("num.ntx")), xb::str("NUM")}).asLogical());
  area().orderListAdd(path("num.ntx"), "");
  // "35" becomes a number for the NUM key and lands on the first key after it, 40 at record 4.
  EXPECT_EQ(n("SEEK_IT", {xb::str("35"), xb::str("NUM")}), 4) << "a numeric key";
}

}  // namespace
}  // namespace lexmere::dbtest
