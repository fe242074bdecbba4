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
  LxrunResult lxrun(const std::vector<std::string>& expressions) {
    LxrunResult r;
    r.out = DbTest::lxrun(expressions, &r.status);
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

}  // namespace
}  // namespace lexmere::dbtest
