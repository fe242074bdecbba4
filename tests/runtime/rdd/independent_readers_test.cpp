// Tables written here read back with the same values in independent DBF
// readers: python3-dbfread (every field type, memo files of both kinds)
// and GDAL's ogrinfo (C, N, D, L).
#include <cstdio>

#include "rdd_test_env.h"

namespace xb::rddtest {
namespace {

using rdd::AreaTable;
using rdd::FieldSpec;
using rdd::WorkArea;

// The area that createTable leaves selected; makeTable writes every row through it.
WorkArea& area() { return *AreaTable::global().currentArea(); }

// Collects the command's whole output by reading the pipe in 4096-byte pieces until fread returns
// 0; callers add 2>&1 so a reader's error text lands in the result and fails the comparison.
std::string run(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

// True only when the check exits with status 0, so each test can skip when its reader is absent.
bool have(const std::string& check) { return std::system((check + " >/dev/null 2>&1").c_str()) == 0; }

class IndependentReaders : public TableTest {
 protected:
  void makeTable(int memoType) {
    // The memo kind is set on the driver before the table is made and set back to DBT afterwards,
    // so later tables get DBT again.
    rdd::findDriver("DBFNTX")->memoType = memoType;
    std::vector<FieldSpec> f = {{"NAME", "C", 12, 0}, {"PRICE", "N", 10, 2}, {"BORN", "D", 8, 0},
                                {"OK", "L", 1, 0},    {"NOTE", "M", memoType == rdd::DB_MEMO_FPT ? 4 : 10, 0},
                                {"QTY", "I", 4, 0}};
    ASSERT_TRUE(rdd::createTable(path("r.dbf"), f, "DBFNTX", false, ""));
    rdd::findDriver("DBFNTX")->memoType = rdd::DB_MEMO_DBT;
    struct Row {
      const char* name;
      double price;
      long born;
      bool ok;
      std::string note;
      int qty;
    };
    // The second name holds UTF-8 bytes and a zero date, which dbfread shows as None; the third
    // row has an empty name and note, which it shows as empty and None.
    const Row rows[] = {{"first", -12.5, 2460370, true, "short note", -7},
                        {"s\xC3\xA9" "cond", 1234567.89, 0, false, std::string(700, 'n') + "end", 2000000000},
                        {"", 0, 2451545, true, "", 0}};
    for (const Row& r : rows) {
      area().append(true);
      area().putValue(1, Item::string(r.name));
      area().putValue(2, Item::number(r.price, 10, 2));
      area().putValue(3, Item::date(r.born));
      area().putValue(4, Item::logical(r.ok));
      area().putValue(5, Item::string(r.note));
      area().putValue(6, Item::integer(r.qty));
    }
    // Closing writes the files out before an outside reader opens them.
    AreaTable::global().closeAll();
  }
};

// Prints each record's values joined by '|'; strict decoding makes any bad UTF-8 an error.
const char* kDbfread = R"PY(
import dbfread, sys
t = dbfread.DBF(sys.argv[1], encoding='utf-8', char_decode_errors='strict')
for r in t:
    print('|'.join(str(v) for v in r.values()))
)PY";

TEST_F(IndependentReaders, DbfreadReadsEveryTypeAndBothMemoFiles) {
  if (!have("/usr/bin/python3 -c 'import dbfread'"))
    GTEST_SKIP() << "python3-dbfread is not installed (tools/setup.sh installs it)";
  writeFile("read.py", kDbfread);
  for (int memo : {rdd::DB_MEMO_DBT, rdd::DB_MEMO_FPT}) {
    SCOPED_TRACE(memo == rdd::DB_MEMO_FPT ? "FPT" : "DBT");
    makeTable(memo);
    std::string out = run("/usr/bin/python3 " + path("read.py") + " " + path("r.dbf") + " 2>&1");
    std::string expect = "first|-12.5|2024-02-29|True|short note|-7\n"
                         "s\xC3\xA9" "cond|1234567.89|None|False|" + std::string(700, 'n') + "end|2000000000\n"
                         "|0.0|2000-01-01|True|None|0\n";
    EXPECT_EQ(out, expect);
    // Removes both memo files so the next pass's table has only its own beside it.
    std::filesystem::remove(path("r.dbt"));
    std::filesystem::remove(path("r.fpt"));
  }
}

TEST_F(IndependentReaders, OgrinfoReadsTheSameValues) {
  if (!have("ogrinfo --version")) GTEST_SKIP() << "gdal-bin is not installed (tools/setup.sh installs it)";
  makeTable(rdd::DB_MEMO_DBT);
  std::string out = run("ogrinfo -ro -al -q " + path("r.dbf") + " 2>&1");
  // ogrinfo shows PRICE with two decimals and dates with slashes.
  for (const char* line : {"NAME (String) = first", "PRICE (Real) = -12.50", "BORN (Date) = 2024/02/29",
                           "PRICE (Real) = 1234567.89", "BORN (Date) = 2000/01/01"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace
}  // namespace xb::rddtest
