// The database layer as a user's expressions reach it: through lxrun, with
// the program's own start-up, which makes LXMRDD the default driver and
// sends errors to the system's error handler.
#include <sys/wait.h>

#include <cstdio>
#include <vector>

#include "db_test_env.h"

namespace lexmere::dbtest {
namespace {

struct LxrunResult {
  std::string out;
  std::string err;
  int status = -1;
};

class ThroughLxrun : public DbTest {
 protected:
  LxrunResult lxrun(const std::vector<std::string>& expressions, const std::string& limits = "") {
    LxrunResult r;
    r.out = DbTest::lxrun(expressions, &r.status, limits);
    r.err = readFile("stderr.txt");
    return r;
  }
};

TEST_F(ThroughLxrun, TablesWithVariableFieldsAreMadeWrittenAndReadAgain) {
  LxrunResult r = lxrun({"RDDSETDEFAULT()", "LXDBCREATE('Words', 'WORD,C,10:GLOSS,V,6:') > 0", "LXUSE('words') > 0",
                 "DBAPPEND()", "FIELDPUT(1, 'dom')", "LEN(FIELDPUT(2, REPLICATE('x', 70000)))",
                 "DBSTRUCT()[2][2] + STR(FIELDLEN(2), 2)", "LXUSE()", "LXUSE('WORDS.DBF') > 0", "WORD",
                 "LEN(GLOSS)", "LXDBFNAMEEXT() == '" + path("words.dbf") + "'", "TRUEDBF('words')"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "LXMRDD\n.T.\n.T.\nNIL\ndom\n     70000\nV 6\n.T.\n.T.\ndom       \n     70000\n.T.\n.T.\n");
  EXPECT_TRUE(exists("words.var"));
}

TEST_F(ThroughLxrun, AMissingHeapGoesToTheErrorHandler) {
  ASSERT_EQ(lxrun({"LXDBCREATE('w', 'GLOSS,V,6:') > 0"}).status, 0);
  std::filesystem::remove(path("w.var"));
  LxrunResult r = lxrun({"LXUSE('w')", "'not reached'"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("not reached"), std::string::npos);
  EXPECT_NE(r.err.find("Open error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("w.var"), std::string::npos) << r.err;
}

// Tables still open when the run ends are closed before the run time goes
// away. An error raised by that close (an index condition that fails, a
// file that cannot grow) is reported, the run ends with status 1, and the
// table's header counts exactly the records that reached the file.
TEST_F(ThroughLxrun, ErrorsWhileTablesCloseAtTheEndAreReportedAndLoseNothing) {
  struct Case {
    const char* what;
    const char* limits;
    std::vector<std::string> expressions;
    const char* message;
  };
  const Case cases[] = {
      {"an index condition that fails", "",
       {"DBCREATE('t', {{'N', 'N', 5, 0}})", "DBUSEAREA(.T., , 't', , .F.)", "ORDCONDSET('N > 0 .AND. NOSUCHFN()')",
        "ORDCREATE('t', , 'N')", "DBAPPEND()", "FIELDPUT(1, 5)"},
       "NOSUCHFN"},
      {"a file that cannot grow", "trap '' XFSZ && ulimit -f 64 &&",
       {"DBCREATE('t', {{'N', 'N', 5, 0}})", "DBUSEAREA(.T., , 't', , .F.)",
        "AEVAL(ARRAY(40000), {|x, i| DBAPPEND(), FIELDPUT(1, i % 1000)})"},
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LxrunResult r = lxrun(c.expressions, c.limits);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    std::string d = readFile("t.dbf");
    ASSERT_GE(d.size(), 32u + 32 + 2);
    const size_t hlen = 32 + 32 + 2, rlen = 6;
    uint32_t counted = static_cast<uint8_t>(d[4]) | static_cast<uint8_t>(d[5]) << 8 |
                       static_cast<uint8_t>(d[6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d[7])) << 24;
    EXPECT_GE(counted, 1u);
    EXPECT_EQ(counted, (d.size() - hlen) / rlen);
    LxrunResult again = lxrun({"DBUSEAREA(.T., , 't', , .F.)", "LASTREC()", "DBGOTO(1)", "FIELDGET(1)"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "NIL\n" + std::string(10 - std::to_string(counted).size(), ' ') + std::to_string(counted) +
                             "\nNIL\n" + (c.limits[0] ? "    1" : "    5") + "\n");
    std::filesystem::remove(path("t.dbf"));
    std::filesystem::remove(path("t.ntx"));
  }
}

}  // namespace
}  // namespace lexmere::dbtest
