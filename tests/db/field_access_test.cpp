// Field reads and typed writes, whole records as text and arrays, field
// ranges, scopes, the filled-field tests and LXDBSTRUCT.
#include <string>
#include <vector>

#include "db/field_access.h"
#include "db/structure_text.h"
#include "dblayer_test_env.h"

namespace lexmere::dbtest {
namespace {

// Tests the field, record and structure functions, mostly by evaluating expressions against the
// words table that DbLayerTest::makeTable creates and leaves open in area 1. Record n holds NAME
// recn, NUM n*1.5 and CNT n*100, plus a memo and a variable text, so every expected value is
// computed from n. A few checks call the C++ side directly: cast_to_field_type, field_list_string
// and structure_rows_of.
class FieldAccess : public DbLayerTest {};

TEST_F(FieldAccess, ReadsByNumberOrName) {
  makeTable(2);
  eval("DBGOTO(2)");
  // Field names match regardless of case.
  EXPECT_EQ(eval("LXFIELDGET('text')").asString(), textOf(2));
  EXPECT_EQ(eval("LXFIELDGET(3)").asInt(), 200);
  EXPECT_TRUE(eval("LXFIELDGET('nosuch')").isNil());
  EXPECT_EQ(eval("LXFIELDTYPE('TEXT')").asString(), "V");
  // A field number past the fifth field gives the type U.
  EXPECT_EQ(eval("LXFIELDTYPE(9)").asString(), "U");
  EXPECT_EQ(eval("LXFIELDPOS('cnt')").asInt(), 3);
  // NUM of record 2 is 2*1.5 = 3.0, returned as text padded to the field width of 6.
  EXPECT_EQ(eval("STRINGGET(2)").asString(), "   3.0");
  // NAME is a character field holding "rec2", so NUMGET gives 0.
  EXPECT_EQ(eval("NUMGET(1)").asInt(), 0);
  EXPECT_EQ(eval("FIELDNO()").asInt(), 0);
}

TEST_F(FieldAccess, ValuesCastToTheFieldType) {
  using db::cast_to_field_type;
  struct Case {
    xb::Item value;
    char type;
    xb::Item expected;
  };
  const std::vector<Case> cases = {
      {xb::str("12.5"), 'N', xb::Item::number(12.5, 1)},
      {xb::str("7"), 'I', xb::num(7)},  // I is a number type too
      {xb::num(7), 'I', xb::num(7)},
      {xb::num(42), 'C', xb::str("42")},
      {xb::num(42), 'V', xb::str("42")},
      {xb::str("x"), 'V', xb::str("x")},
      {xb::str("x"), 'L', xb::lgc(true)},
      {xb::str(" "), 'L', xb::lgc(false)},
      {xb::lgc(true), 'N', xb::num(0)},
      {xb::lgc(true), 'D', xb::Item::date(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " from " + c.value.typeLetter());
    xb::Item r = cast_to_field_type(c.value, c.type);
    ASSERT_EQ(r.typeLetter(), c.expected.typeLetter());
    if (r.isNumeric()) EXPECT_DOUBLE_EQ(r.asDouble(), c.expected.asDouble());
    else if (r.isString()) EXPECT_EQ(r.asString(), c.expected.asString());
    else if (r.isLogical()) EXPECT_EQ(r.asLogical(), c.expected.asLogical());
  }
  // The D cast from the text 20240229 gives the same leap-day date as STOD.
  EXPECT_EQ(eval("DTOS(STOD('20240229'))").asString(), call("DTOS", {cast_to_field_type(xb::str("20240229"), 'D')}).asString());

  makeTable(1);
  eval("RLOCK()");
  EXPECT_TRUE(eval("LXFIELDPUTCAST(3, '1234')").asLogical());
  EXPECT_TRUE(eval("LXFIELDPUTCAST('NAME', 5)").asLogical());
  EXPECT_TRUE(eval("LXFIELDPUT(5, 'put')").asLogical());
  // The table has only five fields, so there is no field 6 to write.
  EXPECT_FALSE(eval("LXFIELDPUT(6, 'nowhere')").asLogical());
  eval("DBUNLOCK()");
  EXPECT_EQ(eval("LXFIELDGET(3)").asInt(), 1234);
  EXPECT_EQ(eval("TRIM(LXFIELDGET(1))").asString(), "5");
  EXPECT_EQ(eval("LXFIELDGET(5)").asString(), "put");
}

TEST_F(FieldAccess, RecordsAsText) {
  makeTable(5);
  eval("DBGOTO(2)");
  // A number puts names before the values; a text gives the values only.
  EXPECT_EQ(eval("RECORD(1, '3,1')").asString(), "CNT 100 NAME rec1");
  EXPECT_EQ(eval("RECORD('1', '3,1')").asString(), "100 rec1");
  // NAME-CNT covers fields 1 to 3; record 4's NUM is 4*1.5 = 6.0.
  EXPECT_EQ(eval("RECORD(4, 'NAME-CNT')").asString(), "NAME rec4       NUM 6.0 CNT 400");
  // Here the second argument acts as a separator: every field's value is followed by it, the last
  // one included.
  EXPECT_EQ(eval("RECORD('4', ' | ')").asString(), "rec4       | 6.0 | 400 | " + memoOf(4) + " | " + textOf(4) + " |");
  // One field by name without names: the value itself.
  EXPECT_EQ(eval("RECORD('3', 'CNT')").asInt(), 300);
  // The block is applied to the value, and the padding of the 10-wide NAME field is kept.
  EXPECT_EQ(eval("RECORD('3', 'NAME', , {|t| UPPER(t)})").asString(), "REC3      ");
  // The block chooses fields by their type letter, so NUM (3*1.5 = 4.5) and CNT are kept.
  EXPECT_EQ(eval("RECORD(3, {|n, t| t == 'N' .OR. t == 'I'})").asString(), "NUM 4.5 CNT 300");
  // ... and the current record stays where it was.
  EXPECT_EQ(eval("RECNO()").asInt(), 2);

  // A table named for the call.
  eval("DBCLOSEAREA()");
  // The table is given as a path without extension, and no table is left open in the area after
  // the call.
  EXPECT_EQ(eval("RECORD(5, 'NAME', '" + path("words") + "')").asString(), "NAME rec5");
  EXPECT_TRUE(eval("USED()").isLogical() && !eval("USED()").asLogical());

  eval("LXUSE('" + path("words.dbf") + "', 1)");
  // Only the fields for which the block returns true are returned, so four values without the
  // memo, ending with TEXT; unlike RECORD, this call leaves the record pointer on record 4.
  xb::Item values = eval("LXRECORDSTRUCT('4', {|n| n <> 4})");
  ASSERT_EQ(values.arrayLen(), 4u);
  EXPECT_EQ(values.elements()[3].asString(), textOf(4));
  EXPECT_EQ(eval("RECNO()").asInt(), 4);
  // Record 6 is past the last record and gives an empty array.
  EXPECT_EQ(eval("LEN(LXRECORDSTRUCT(6))").asInt(), 0);
}

TEST_F(FieldAccess, FieldRangesAndScopes) {
  makeTable(5);
  struct Range {
    const char* text;
    std::vector<int64_t> fields;
  };
  // A descending range gives nothing, repeats are kept, names ignore case and spaces, expressions
  // give field numbers, unknown numbers and names are dropped, and 4-9 is cut at field 5.
  const std::vector<Range> ranges = {
      {"3-1", {}},
      {"1-3,2", {1, 2, 3, 2}},
      {"name-cnt, 5", {1, 2, 3, 5}},
      {"GETFIELD(4),lxfieldget(1)", {4, 1}},
      {"0,6,NOSUCH,2", {2}},
      {"4-9", {4, 5}},
      {"", {}},
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.text);
    xb::Item got = call("FIELDRANGE", {xb::str(r.text)});
    std::vector<int64_t> fields;
    for (const xb::Item& n : got.elements()) fields.push_back(n.asInt());
    EXPECT_EQ(fields, r.fields);
  }
  // With the second argument true, an empty range stands for all five fields.
  EXPECT_EQ(call("FIELDRANGE", {xb::str(""), xb::lgc(true)}).arrayLen(), 5u);

  struct Scope {
    const char* text;
    bool valid;
    int64_t first, last;
  };
  // 0-99 is clamped to records 1 to 5; a single 7 lies beyond the five records.
  const std::vector<Scope> scopes = {
      {"4-", true, 4, 5},   {"", true, 1, 5},     {"all", true, 1, 5}, {"7", false, 0, 0},
      {"9-3", false, 0, 0}, {"2-4", true, 2, 4},  {"0-99", true, 1, 5},
      {"7-", false, 0, 0},  // the last record comes before the first
  };
  for (const Scope& s : scopes) {
    SCOPED_TRACE(s.text);
    xb::memvar::declarePublic("S_FIRST")->value = xb::num(0);
    xb::memvar::declarePublic("S_LAST")->value = xb::num(0);
    // The bounds are passed by reference and are checked only when the scope is valid.
    bool valid = eval(std::string("VALIDSCOPE('") + s.text + "', @S_FIRST, @S_LAST)").asLogical();
    EXPECT_EQ(valid, s.valid);
    if (!s.valid) continue;
    EXPECT_EQ(xb::memvar::get("S_FIRST").asInt(), s.first);
    EXPECT_EQ(xb::memvar::get("S_LAST").asInt(), s.last);
  }
  xb::memvar::release("S_FIRST");
  xb::memvar::release("S_LAST");
}

TEST_F(FieldAccess, FilledFieldTests) {
  std::string file = path("family.dbf");
  eval("LXDBCREATE('" + file + "', 'WORD,C,10:SLAVIC,C,10:BALTIC,V,6:MEANING,V,6:NUM,N,3:')");
  eval("LXUSE('" + file + "', '', 1, .T.)");
  eval("DBAPPEND()");
  eval("FIELDPUT(2, 'voda')");
  EXPECT_TRUE(eval("FILLED('SLAVIC')").asLogical());
  // With a list, every named field must be filled.
  EXPECT_FALSE(eval("FILLED('SLAVIC,BALTIC')").asLogical());
  EXPECT_TRUE(eval("FILLED('')").asLogical());
  // Only SLAVIC of the five fields holds a value.
  EXPECT_EQ(eval("FILLEDFIELDS('1-5')").asInt(), 1);
  EXPECT_TRUE(eval("FILLEDONLY('2')").asLogical());
  EXPECT_TRUE(eval("FILLEDONLY('2', '1-3')").asLogical());
  // WORD and MEANING are never tested by EXCLUSIVE, whatever they hold.
  EXPECT_TRUE(eval("EXCLUSIVE('SLAVIC')").asLogical());
  eval("FIELDPUT(1, 'water')");
  eval("FIELDPUT(4, 'water')");
  // WORD and MEANING are now filled, so SLAVIC is no longer the only filled field, yet it stays
  // exclusive.
  EXPECT_FALSE(eval("FILLEDONLY('2')").asLogical());
  EXPECT_TRUE(eval("EXCLUSIVE('SLAVIC')").asLogical());
  EXPECT_FALSE(eval("EXCLUSIVE('WORD')").asLogical());
  eval("FIELDPUT(3, 'vanduo')");
  // With BALTIC filled, SLAVIC alone is not exclusive, but SLAVIC and BALTIC together are.
  EXPECT_FALSE(eval("EXCLUSIVE('SLAVIC')").asLogical());
  EXPECT_TRUE(eval("EXCLUSIVE('SLAVIC,BALTIC')").asLogical());
}

TEST_F(FieldAccess, StructuresAsRowsAndText) {
  makeTable(1);
  xb::Item rows = eval("LXDBSTRUCT()");
  ASSERT_EQ(rows.arrayLen(), 5u);
  EXPECT_EQ(db::field_list_string(rows), "NAME,C,10:NUM,N,6_1:CNT,I,4:NOTE,M,10:TEXT,V,6:");
  EXPECT_EQ(rows.elements()[4].elements()[4].asInt(), 5);
  xb::Item back = db::structure_rows_of(db::field_list_string(rows));
  ASSERT_EQ(back.arrayLen(), 5u);
  // The NUM row carries the 1 given by 6_1 in the field list.
  EXPECT_EQ(back.elements()[1].elements()[3].asInt(), 1);
  EXPECT_EQ(db::field_list_string(back), db::field_list_string(rows));
  // Another table, opened for the call only.
  eval("LXDBCREATE('" + path("other.dbf") + "', 'A,D,8:B,L,1:')");
  // The other table is named without extension; afterwards the words table is still current, with
  // the same alias and its five fields.
  xb::Item other = eval("LXDBSTRUCT('" + path("other") + "')");
  EXPECT_EQ(db::field_list_string(other), "A,D,8:B,L,1:");
  EXPECT_EQ(eval("ALIAS()").asString(), area().alias());
  EXPECT_EQ(eval("FCOUNT()").asInt(), 5);
}

}  // namespace
}  // namespace lexmere::dbtest
