/*
 * Tests table filters. LXFILTER sets, trims, stores, answers and clears a filter on a three-record
 * table with NUM 1 to 3. A filter read from a file's stored "filter" entry is compiled without
 * functions that write files, while the same text set by the user runs as given. ISNOTE reads a
 * record's first byte as written in the DBF.
 */
#include <filesystem>
#include <fstream>

#include "dbwin/work_area_table.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

class TableFilterTest : public DbwinTest {
 protected:
  std::string makeWords() {
    return makeTable("w.dbf", "NAME,C,10:NUM,N,4:",
                     {{xb::str("a"), xb::num(1)}, {xb::str("b"), xb::num(2)}, {xb::str("c"), xb::num(3)}});
  }
};

TEST_F(TableFilterTest, SetsKeepsAndClearsTheFilter) {
  std::string file = makeWords();
  eval("LXUSE('" + file + "', 1)");
  // The surrounding spaces are trimmed, and the trimmed text is also stored as the file's "filter"
  // entry.
  EXPECT_EQ(call("LXFILTER", {xb::str("  NUM > 1 ")}).asString(), "NUM > 1");
  EXPECT_EQ(call("INFREAD", {xb::str(file), xb::str("filter")}).asString(), "NUM > 1");
  eval("DBGOTOP()");
  // Record 1 has NUM 1, so going to the top lands on record 2, the first record that passes.
  EXPECT_EQ(call("RECNO").asInt(), 2);
  EXPECT_EQ(call("LXFILTER").asString(), "NUM > 1");
  // .T. removes the filter and its entry.
  EXPECT_EQ(call("LXFILTER", {xb::str(".t.")}).asString(), "");
  EXPECT_EQ(call("INFREAD", {xb::str(file), xb::str("filter")}).asString(), "");
  // While the change log is on, nothing changes.
  call("CACHEING", {xb::lgc(true)});
  // With the change log on, the call answers "" and sets no filter; the log is turned off again so
  // later calls behave normally.
  EXPECT_EQ(call("LXFILTER", {xb::str("NUM > 2")}).asString(), "");
  call("CACHEING", {xb::lgc(false)});
}

TEST_F(TableFilterTest, StoredFilterRunsNoFunctionThatWritesFiles) {
  std::string file = makeWords();
  std::string victim = path("written.txt");
  call("INFWRITE", {xb::str(file), xb::str("filter"), xb::str("MEMOWRIT('" + victim + "', 'x') .OR. NUM > 0")});
  auto t = db_table_open(file, false, 1, std::nullopt, false);
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->filter.has_value());
  t->filter_rejects_record();
  t->go_top();
  t->skip(1);
  // The stored filter is evaluated while records are tested and moved, yet MEMOWRIT never writes
  // the file.
  EXPECT_FALSE(std::filesystem::exists(victim));
  // The same text typed by the user runs as typed.
  t->set_filter("MEMOWRIT('" + victim + "', 'x') .OR. NUM > 0");
  t->filter_rejects_record();
  EXPECT_TRUE(std::filesystem::exists(victim));
}

TEST_F(TableFilterTest, NoteRecords) {
  std::string file = makeWords();
  eval("LXUSE('" + file + "', '', 1, .T.)");
  eval("LXGOTO(3)");
  eval("DBDELETE()");
  // LXUSE with no arguments releases the table, so the file's bytes can be read and patched.
  eval("LXUSE()");
  std::string dbf = readFile("w.dbf");
  // Per the dBase layout, bytes 8–9 hold the header length and bytes 10–11 the record length,
  // little-endian; header + length is the first byte of record 2.
  size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  size_t length = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  dbf[header + length] = 'N';  // record 2
  writeFile("w.dbf", dbf);
  eval("LXUSE('" + file + "', 1)");
  // Record 3 was deleted, yet ISNOTE answers .F. there: only the 'N' byte written into record 2
  // counts.
  bool expected[] = {false, true, false};
  for (int r = 1; r <= 3; ++r) {
    eval("LXGOTO(" + std::to_string(r) + ")");
    EXPECT_EQ(call("ISNOTE").asLogical(), expected[r - 1]) << r;
  }
}

}  // namespace
}  // namespace lexmere::dbwin::test
