// Inserting, removing, swapping and transposing records: the layouts they
// give, values of memo and V fields still readable, files an independent
// DBF reader opens, and refusals that change nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "dblayer_test_env.h"

namespace lexmere::dbtest {
namespace {

class RecordRewrite : public DbLayerTest {
 protected:
  // NAME|NUM|CNT|NOTE of every record as python3-dbfread reads the table.
  std::string readByDbfread(const std::string& table) const {
    std::string script =
        "import sys\n"
        "from dbfread import DBF\n"
        "t = DBF(sys.argv[1], encoding='latin-1', char_decode_errors='replace')\n"
        "for r in t:\n"
        "    print('%s|%s|%s|%s' % (r['NAME'], r['NUM'], r['CNT'], r['NOTE']))\n";
    writeFile("read.py", script);
    std::string cmd = "/usr/bin/python3 " + path("read.py") + " " + table + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  static std::string dbfreadLine(int rec) {
    if (!rec) return "|None|0|None\n";
    return nameOf(rec) + "|" + std::to_string(rec * 1.5).substr(0, std::to_string(rec * 1.5).find('.') + 2) + "|" +
           std::to_string(rec * 100) + "|" + memoOf(rec) + "\n";
  }
  void expectLayout(const std::vector<int>& layout, const std::string& where) {
    std::vector<std::vector<xb::Item>> got = rows();
    ASSERT_EQ(got.size(), layout.size()) << where;
    std::string expected;
    for (size_t i = 0; i < layout.size(); ++i) {
      expectRecord(got[i], layout[i], where + ", record " + std::to_string(i + 1));
      expected += dbfreadLine(layout[i]);
    }
    EXPECT_EQ(readByDbfread(path("words.dbf")), expected) << where;
  }
};

TEST_F(RecordRewrite, InsertThenZapGiveTheLayouts) {
  std::string file = makeTable(5);
  std::string before = readFile("words.dbf");
  std::string heap = readFile("words.var");
  ASSERT_TRUE(eval("LXRECORDINSERT(3, 2)").asLogical());
  EXPECT_EQ(eval("RECNO()").asInt(), 3);
  EXPECT_TRUE(eval("DBINFO(36)").asLogical());  // shared again, as before
  expectLayout({1, 2, 0, 0, 3, 4, 5}, "after LXRECORDINSERT(3, 2)");
  // The old table and heap are kept; the heap itself is unchanged.
  EXPECT_EQ(readFile("words.bak"), before);
  EXPECT_EQ(readFile("words.vbk"), heap);
  EXPECT_EQ(readFile("words.var"), heap);

  ASSERT_TRUE(eval("LXRECORDZAP(2, 3)").asLogical());
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
  expectLayout({1, 0, 3, 4, 5}, "after LXRECORDZAP(2, 3)");

  // A blank record takes new values as any other.
  eval("DBGOTO(2)");
  ASSERT_TRUE(eval("LXREPLACE('TEXT', 'new value')").asLogical());
  ASSERT_TRUE(eval("LXREPLACE(4, 'new memo')").asLogical());
  EXPECT_EQ(eval("LXFIELDGET(5) + LXFIELDGET(4)").asString(), "new valuenew memo");
  eval("DBGOTO(3)");
  EXPECT_EQ(eval("LXFIELDGET(5)").asString(), textOf(3));
}

TEST_F(RecordRewrite, ZapOfFiveRecordsAndInsertAtTheEnds) {
  makeTable(5);
  ASSERT_TRUE(eval("LXRECORDZAP(2, 3)").asLogical());
  EXPECT_EQ(eval("LXFIELDGET(1)").asString(), "rec4      ");  // the old 4 is now 2, and current
  expectLayout({1, 4, 5}, "after LXRECORDZAP(2, 3)");
  ASSERT_TRUE(eval("LXRECORDINSERT(99)").asLogical());  // past the end: appended
  ASSERT_TRUE(eval("LXRECORDINSERT(1, 1)").asLogical());
  expectLayout({0, 1, 4, 5, 0}, "after inserting at both ends");
  ASSERT_TRUE(eval("LXRECORDZAP(4, 99)").asLogical());  // to the end
  expectLayout({0, 1, 4}, "after removing past the end");
}

TEST_F(RecordRewrite, RefusalsChangeNothing) {
  std::string file = makeTable(5);
  std::string before = readFile("words.dbf");
  EXPECT_FALSE(eval("LXRECORDZAP(5, 3)").asLogical());
  EXPECT_FALSE(eval("LXRECORDZAP(7, 8)").asLogical());
  EXPECT_FALSE(eval("LXRECORDINSERT(0, 1)").asLogical());

  // The table is open in a second area: no exclusive access.
  eval("LXUSE('" + file + "', 2)");
  eval("DBSELECTAREA(1)");
  EXPECT_FALSE(eval("LXRECORDINSERT(2, 1)").asLogical());
  EXPECT_TRUE(eval("USED()").asLogical());
  EXPECT_TRUE(eval("DBINFO(36)").asLogical());
  eval("DBSELECTAREA(2)");
  eval("DBCLOSEAREA()");
  eval("DBSELECTAREA(1)");

  // While an index order is active.
  eval("ORDCREATE('" + path("names") + "', , 'NAME')");
  EXPECT_FALSE(eval("LXRECORDINSERT(2, 1)").asLogical());
  eval("ORDLISTCLEAR()");

  // The new files cannot be written: an error, and the table as it was.
  std::filesystem::create_directory(path("words.bak"));
  auto err = errorOf([&] { eval("LXRECORDINSERT(2, 1)"); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_WRITE);
  EXPECT_EQ(readFile("words.dbf"), before);
  EXPECT_TRUE(eval("DBINFO(36)").asLogical());
  EXPECT_EQ(eval("RECCOUNT()").asInt(), 5);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".lxtmp"), std::string::npos) << e.path();
}

TEST_F(RecordRewrite, SwapExchangesWholeRecords) {
  makeTable(5);
  ASSERT_TRUE(eval("LXRECORDSWAP(2, 3)").asLogical());
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
  expectLayout({1, 3, 2, 4, 5}, "after LXRECORDSWAP(2, 3)");
  EXPECT_FALSE(eval("LXRECORDSWAP(1, 6)").asLogical());
  // A record another area holds is not swapped, and nothing changes.
  eval("LXUSE('" + path("words.dbf") + "', 2)");
  eval("DBGOTO(4)");
  eval("RLOCK()");
  eval("DBSELECTAREA(1)");
  EXPECT_FALSE(eval("LXRECORDSWAP(4, 5)").asLogical());
  expectLayout({1, 3, 2, 4, 5}, "after a refused swap");
}

TEST_F(RecordRewrite, TransposeTurnsRecordsIntoFields) {
  std::string file = path("grid.dbf");
  eval("LXDBCREATE('" + file + "', 'A,C,4:B,V,6:C,C,4:')");
  eval("LXUSE('" + file + "', '', 1, .T.)");
  for (const char* r : {"1", "2", "3"}) {
    eval("DBAPPEND()");
    eval(std::string("FIELDPUT(1, 'a") + r + "')");
    eval(std::string("FIELDPUT(2, 'b") + r + "')");
    eval(std::string("FIELDPUT(3, 'c") + r + "')");
  }
  EXPECT_FALSE(eval("LXDBTRANSPOSE(1, 4)").asLogical());  // more records than fields
  ASSERT_TRUE(eval("LXDBTRANSPOSE(2, 3)").asLogical());
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
  std::vector<std::string> got;
  for (int rec = 1; rec <= 4; ++rec) {
    eval("DBGOTO(" + std::to_string(rec) + ")");
    got.push_back(eval("TRIM(FIELDGET(1)) + '/' + TRIM(FIELDGET(2)) + '/' + TRIM(FIELDGET(3))").asString());
  }
  // Records 2..4: field 1 from the old record 2, field 2 from the old
  // record 3, each taking the value of the field numbered as its place;
  // field 3 keeps what the record held (blank for the inserted one).
  EXPECT_EQ(got, (std::vector<std::string>{"a1/b1/c1", "a2/a3/", "b2/b3/c2", "c2/c3/c3"}));
}

}  // namespace
}  // namespace lexmere::dbtest
