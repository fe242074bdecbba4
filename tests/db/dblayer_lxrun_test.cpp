// The metadata, field and record functions as a user's expressions reach
// them through lxrun (the program's own start-up, LXDB_INIT$ included).
#include <cstdio>
#include <string>
#include <vector>

#include "dblayer_test_env.h"

namespace lexmere::dbtest {
namespace {

// Runs one lxrun process with a list of -e expressions against a table in the test's folder, then
// checks the printed lines, the exit status and the .inf file left behind. Each of the nineteen
// expressions prints exactly one line, so the expected output lines match the expressions in
// order.
class DbLayerThroughLxrun : public DbLayerTest {};

TEST_F(DbLayerThroughLxrun, MetadataLinksAndRecords) {
  int status = 0;
  std::string out = lxrun({"LXDBCREATE('words', 'WORD,C,8:GLOSS,V,6:') > 0", "LXUSE('words') > 0",
                           "DBAPPEND()", "LXREPLACE(1, 'dom')", "LXREPLACE('GLOSS', 'house')",
                           "INFWRITE('', 'lookup[]', {{2, 'roots'}})", "LXFIELDSETALIAS(2, '\\1:Gloss\\2:Sens')",
                           "INFREAD('words', 'lookup[2]')", "ALIASNAME(2)", "RECORD(1)", "RECORD('1', 'GLOSS')",
                           "LXRECORDINSERT(1, 2)", "RECCOUNT()", "RECORD(3)", "x := '\\X<0.3>dom\\x'",
                           "LINKPROC(@x) == LXDBFNAMEEXT()", "x", "LEN(FIELDRANGE('gloss-word'))",
                           "FIELDRANGE('word-gloss')[2]"},
                          &status);
  EXPECT_EQ(status, 0) << readFile("stderr.txt");
  // After LXRECORDINSERT(1, 2), the count is 3, and record 3 prints the values first stored in
  // record 1.
  EXPECT_EQ(out,
            ".T.\n.T.\nNIL\n.T.\n.T.\n.T.\n.T.\nroots\nGloss\nWORD dom      GLOSS house\nhouse\n.T.\n         3\n"
            "WORD dom      GLOSS house\n\\X<0.3>dom\\x\n.T.\ndom\n         0\n         2\n");
  // The link was written as lookup[] with {{2, 'roots'}} and is stored as lookup[2]; the alias set
  // on field 2 is stored under the field's name.
  EXPECT_EQ(readFile("words.inf"), "lookup[2] = roots\r\nfield_alias[GLOSS] = \\1:Gloss\\2:Sens\r\n");
}

}  // namespace
}  // namespace lexmere::dbtest
