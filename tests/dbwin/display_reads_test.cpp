#include "dbwin/display_reads.h"
#include "dbwin_test_env.h"
#include "../runtime/core/lxrun_process.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

class DisplayReadsTest : public DbwinTest {
 protected:
  void TearDown() override {
    set_reads_allowed(true);
    DbwinTest::TearDown();
  }
  // A table of `records` records whose NUM field holds the record number,
  // open in area 1.
  void openNumbers(const std::string& name, long records, long offset = 0) {
    std::string file = path(name);
    eval("LXDBCREATE('" + file + "', 'NUM,N,6:NAME,C,8:NOTE,V,6:')");
    eval("LXUSE('" + file + "', '', 1, .T.)");
    for (long r = 1; r <= records; ++r) {
      eval("DBAPPEND()");
      area().putValue(1, xb::num(r + offset));
      area().putValue(2, xb::str("n" + std::to_string(r + offset)));
    }
    eval("LXUSE()");
    eval("LXUSE('" + file + "', '', 1, .T.)");
  }
  Item shortAt(long record, long field) {
    area().goTo(static_cast<uint32_t>(record));
    return lx_field_get_short(xb::num(field));
  }
};

TEST_F(DisplayReadsTest, ReadsGoToTheTableUntilSwitchedOff) {
  openNumbers("a.dbf", 3);
  EXPECT_EQ(shortAt(2, 1).asInt(), 2);
  area().putValue(1, xb::num(20));
  EXPECT_EQ(shortAt(2, 1).asInt(), 20);  // read again, not served from the cache
  EXPECT_EQ(lx_field_get_short(xb::str("name")).asString(), "n2      ");
  call("DBFALLOW", {xb::lgc(false)});
  EXPECT_FALSE(call("ALLOWED").asLogical());
  area().putValue(1, xb::num(200));
  EXPECT_EQ(shortAt(2, 1).asInt(), 20);   // the value last read
  EXPECT_TRUE(shortAt(3, 1).isNil());     // never read for that record
  call("DBFALLOW", {xb::lgc(true)});
  EXPECT_EQ(shortAt(2, 1).asInt(), 200);
}

TEST_F(DisplayReadsTest, BucketsShareAndEvictByRecordAndField) {
  EXPECT_EQ(display_bucket(1, 1), 65);
  EXPECT_EQ(display_bucket(3, 3), 65);
  openNumbers("a.dbf", 33 * 128 + 1);
  area().goTo(3);
  EXPECT_EQ(shortAt(1, 1).asInt(), 1);
  EXPECT_EQ(shortAt(3, 3).asString(), "");
  EXPECT_EQ(shortAt(3, 2).asString(), "n3      ");
  // 33 keys of one bucket: records 2, 130, 258, ... field 1.
  for (long k = 0; k < 33; ++k) shortAt(2 + 128 * k, 1);
  set_reads_allowed(false);
  EXPECT_EQ(shortAt(130, 1).asInt(), 130);
  EXPECT_EQ(shortAt(2 + 128 * 32, 1).asInt(), 2 + 128 * 32);
  EXPECT_TRUE(shortAt(2, 1).isNil());  // the oldest was dropped
  EXPECT_EQ(shortAt(1, 1).asInt(), 1);
  // Record 2's empty entry took the place of the oldest then: 258, not 130,
  // which its read above had made newer.
  EXPECT_EQ(shortAt(130, 1).asInt(), 130);
  EXPECT_TRUE(shortAt(258, 1).isNil());
}

TEST_F(DisplayReadsTest, TablesNeverShareEntriesOrEditSlots) {
  openNumbers("b.dbf", 2, 100);
  shortAt(1, 1);
  area().goTo(1);
  lx_field_get_edit(2);
  openNumbers("a.dbf", 2);
  shortAt(1, 1);
  set_reads_allowed(false);
  EXPECT_EQ(shortAt(1, 1).asInt(), 1);
  // b's record 1 was read for editing, but a's record 1 is current.
  area().goTo(1);
  EXPECT_TRUE(lx_field_get_edit(2).isNil());
  eval("LXUSE('" + path("b.dbf") + "', 1)");
  EXPECT_EQ(shortAt(1, 1).asInt(), 101);
  area().goTo(1);
  EXPECT_EQ(lx_field_get_edit(2).asString(), "n101    ");
  area().goTo(2);
  EXPECT_TRUE(lx_field_get_edit(2).isNil());  // another record of the same table
}

TEST_F(DisplayReadsTest, LongVariableValueIsCutForDisplayOnly) {
  openNumbers("a.dbf", 1);
  std::string value(5000, 'x');
  value[2047] = 'y';
  value[2048] = 'z';
  area().goTo(1);
  area().putValue(3, xb::str(value));
  std::string shown = lx_field_get_short(xb::num(3)).asString();
  EXPECT_EQ(shown.size(), 2048u);
  EXPECT_EQ(shown.back(), 'y');
  EXPECT_EQ(call("FIELDGETSHORT", {xb::num(3)}).asString(), shown);
  EXPECT_EQ(lx_field_get_edit(3).asString(), value);
}

TEST_F(DisplayReadsTest, ThroughLxrun) {
  std::string file = path("w.dbf");
  auto r = lxtest::evalWithLxrun({
      "LXDBCREATE('" + file + "', 'NAME,C,8:NOTE,V,6:')",
      "LXUSE('" + file + "', 1)",
      "DBAPPEND()",
      "FIELDPUT(2, Replicate('ab', 1500))",
      "Len(LXFIELDGETSHORT(2))",
      "Len(LXFIELDGETEDIT(2))",
      "DBFALLOW(.F.)",
      "FIELDPUT(2, 'short')",
      "Len(LXFIELDGETSHORT('NOTE'))",
      "ALLOWED()",
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("      2048\n      3000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      2048\n.F.\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lexmere::dbwin::test
