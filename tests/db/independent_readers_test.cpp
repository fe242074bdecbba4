// A table made by LXDBCREATE, with values written through LXMRDD, opens in
// independent DBF readers: python3-dbfread and GDAL's ogrinfo see every V
// field as a character field of width 6 and the other values as written.
#include <cstdio>

#include "db_test_env.h"

namespace lexmere::dbtest {
namespace {

// Runs a shell command and returns all it writes to standard output, read in 4096-byte chunks
// until fread returns 0; callers add 2>&1 so errors land in the result too.
std::string run(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

// True only when the command exits 0; its output is discarded, so a missing tool or Python module
// gives false and the test skips.
bool have(const std::string& check) { return std::system((check + " >/dev/null 2>&1").c_str()) == 0; }

class IndependentReaders : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Each ':'-separated entry is name, type, width and decimals; "10_2" gives width 10 with 2
    // decimals, which dbfread reports as PRICE:N:10:2.
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")),
                                  xb::str("NAME,C,12:PRICE,N,10_2:BORN,D,8:OK,L,1:NOTE,M,10:TEXT,V,6:")})
                  .asInt(),
              0);
    call("LXUSE", {xb::str(path("t.dbf"))});
    // Record 2 never sets BORN or NOTE, so dbfread reads them as None; record 1's TEXT is 140
    // characters, far past the field's width of 6.
    for (const char* e : {"DBAPPEND()", "FIELDPUT(1, 'first')", "FIELDPUT(2, -12.5)", "FIELDPUT(3, STOD('20240229'))",
                          "FIELDPUT(4, .T.)", "FIELDPUT(5, 'a memo')", "FIELDPUT(6, REPLICATE('variable text ', 10))",
                          "DBAPPEND()", "FIELDPUT(1, 'second')", "FIELDPUT(2, 1234567.89)", "FIELDPUT(4, .F.)",
                          "FIELDPUT(6, 'v')"})
      eval(e);
    // LXUSE without arguments closes the table, so its writes are in the files before the outside
    // readers open them.
    call("LXUSE");
  }
};

TEST_F(IndependentReaders, DbfreadSeesVFieldsAsSixCharacters) {
  if (!have("/usr/bin/python3 -c 'import dbfread'"))
    GTEST_SKIP() << "python3-dbfread is not installed (tools/setup.sh installs it)";
  // Prints each field as name:type:length:decimals, then per record the first five values joined
  // by '|' and whether the sixth, TEXT, holds at most 6 characters.
  writeFile("read.py", R"PY(
import dbfread, sys
t = dbfread.DBF(sys.argv[1], encoding='latin-1')
print(' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))
for r in t:
    v = list(r.values())
    print('|'.join(str(x) for x in v[:5]), len(v[5]) <= 6)
)PY");
  std::string out = run("/usr/bin/python3 " + path("read.py") + " " + path("t.dbf") + " 2>&1");
  EXPECT_EQ(out,
            "NAME:C:12:0 PRICE:N:10:2 BORN:D:8:0 OK:L:1:0 NOTE:M:10:0 TEXT:C:6:0\n"
            "first|-12.5|2024-02-29|True|a memo True\n"
            "second|1234567.89|None|False|None True\n");
}

TEST_F(IndependentReaders, OgrinfoSeesVFieldsAsSixCharacters) {
  if (!have("ogrinfo --version")) GTEST_SKIP() << "GDAL's ogrinfo is not installed (tools/setup.sh installs gdal-bin)";
  std::string out = run("ogrinfo -ro -al " + path("t.dbf") + " 2>&1");
  // Each wanted text need only appear somewhere in the output; OK is expected as a String holding
  // T or F.
  for (const char* want : {"Feature Count: 2", "NAME: String (12.0)", "PRICE: Real (10.2)", "BORN: Date (10.0)",
                           "TEXT: String (6.0)", "NAME (String) = first", "PRICE (Real) = -12.50",
                           "BORN (Date) = 2024/02/29", "OK (String) = T", "NAME (String) = second",
                           "PRICE (Real) = 1234567.89", "OK (String) = F"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

}  // namespace
}  // namespace lexmere::dbtest
