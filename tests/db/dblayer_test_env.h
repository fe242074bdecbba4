// What the tests of the metadata, field and record functions share: the
// database test environment with the text layer (TOSTRING) registered,
// the configuration array CFG, and a five-record table with C, N, I, M and
// V fields.
#pragma once

#include <string>
#include <vector>

#include "db_test_env.h"
#include "runtime/core/memvar.h"
#include "text/text_functions.h"

namespace lexmere::dbtest {

class DbLayerTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    static const bool once = [] {
      text::registerTextFunctions();
      return true;
    }();
    (void)once;
    // CFG with the log folder (slot 18) in the test's folder.
    std::vector<xb::Item> cfg(35);
    cfg[17] = xb::str(dir_ + "/logs/");
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(std::move(cfg));
  }
  void TearDown() override {
    xb::memvar::release("CFG");
    DbTest::TearDown();
  }

  // The value of record `rec` (1-based) in the five-record table.
  static std::string nameOf(int rec) { return "rec" + std::to_string(rec); }
  static std::string memoOf(int rec) { return "memo of record " + std::to_string(rec); }
  // Every third value is long enough to need a long heap slot.
  static std::string textOf(int rec) {
    std::string t = "variable text " + std::to_string(rec);
    return rec % 3 == 0 ? t + std::string(70000, static_cast<char>('a' + rec)) : t;
  }

  // words.dbf: NAME C 10, NUM N 6.1, CNT I 4, NOTE M 10, TEXT V, with
  // `records` records filled as nameOf/memoOf/textOf say (NUM = rec * 1.5,
  // CNT = rec * 100); left open shared in area 1.
  std::string makeTable(int records = 5, const std::string& name = "words.dbf") {
    std::string file = path(name);
    eval("LXDBCREATE('" + file + "', 'NAME,C,10:NUM,N,6_1:CNT,I,4:NOTE,M,10:TEXT,V,6:')");
    eval("LXUSE('" + file + "', '', 1, .T.)");
    for (int rec = 1; rec <= records; ++rec) {
      eval("DBAPPEND()");
      xb::rdd::WorkArea& w = area();
      w.putValue(1, xb::str(nameOf(rec)));
      w.putValue(2, xb::Item::number(rec * 1.5, 1));
      w.putValue(3, xb::num(rec * 100));
      w.putValue(4, xb::str(memoOf(rec)));
      w.putValue(5, xb::str(textOf(rec)));
    }
    eval("LXUSE()");
    eval("LXUSE('" + file + "', 1)");
    return file;
  }

  // The values of every record of the current table, one row each.
  static std::vector<std::vector<xb::Item>> rows() {
    std::vector<std::vector<xb::Item>> out;
    xb::rdd::WorkArea& w = area();
    for (uint32_t rec = 1; rec <= w.recCount(); ++rec) {
      w.goTo(rec);
      std::vector<xb::Item> row;
      for (int pos = 1; pos <= w.fieldCount(); ++pos) row.push_back(w.getValue(pos));
      out.push_back(std::move(row));
    }
    return out;
  }

  // Expects a row to be record `rec` of the original table, or a blank
  // record for rec 0.
  static void expectRecord(const std::vector<xb::Item>& row, int rec, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0].asString(), rec ? nameOf(rec) + std::string(10 - nameOf(rec).size(), ' ') : std::string(10, ' '));
    EXPECT_DOUBLE_EQ(row[1].asDouble(), rec * 1.5);
    EXPECT_EQ(row[2].asInt(), rec * 100);
    EXPECT_EQ(row[3].asString(), rec ? memoOf(rec) : "");
    EXPECT_EQ(row[4].asString(), rec ? textOf(rec) : "");
  }
};

}  // namespace lexmere::dbtest
