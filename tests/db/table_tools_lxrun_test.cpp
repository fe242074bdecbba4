// The table tools as users' expressions reach them: the substring index,
// the heap check, a structure change and the registry through lxrun.
#include <cstdio>

#include "db_test_env.h"

namespace lexmere::dbtest {
namespace {

class TableToolsThroughLxrun : public DbTest {};

TEST_F(TableToolsThroughLxrun, IndexCheckAndRestructureATable) {
  int status = 0;
  // The expressions run in order within one run: WORD becomes 'AB' and GLOSS 'house' in the single
  // record, and SDX('w') answers 1 and leaves w3.sdx behind. DBGOTO reaches record 32 * 256 + 65 =
  // 8257, and the heap check of w.dbf against w.var returns an empty result. In the structure
  // table the current row becomes type V, length 6, so after LXMODIFYSTRUCTURE field 1 is a V
  // field that still holds 'AB', and w.bak is left beside it.
  std::string out = lxrun({"LXDBCREATE('w', 'WORD,C,4:GLOSS,V,6:') > 0", "LXUSE('w') > 0", "DBAPPEND()",
                           "FIELDPUT(1, 'AB')", "FIELDPUT(2, 'house')", "LXUSE()", "SDX('w')", "LXUSE('w3.sdx') > 0",
                           "DBGOTO(ASC(' ') * 256 + ASC('A'))", "ZEROUNPACK(STRING) == CHR(64)", "LXUSE()",
                           "LEN(LXMRDD_CHECK_VAR('w.dbf', 'w.var'))", "LXUSE(LXCREATESTRUCT('w')) > 0", "RLOCK()",
                           "FIELDPUT(2, 'V')", "FIELDPUT(3, 6)", "LXUSE()", "LXMODIFYSTRUCTURE('w')",
                           "LXUSE('w') > 0", "FIELDTYPE(1) + FIELDGET(1) + GLOSS", "LXUSE()", "FILE('w.bak')"},
                          &status);
  // The run's error output is shown only when the status is not zero.
  EXPECT_EQ(status, 0) << readFile("stderr.txt");
  // There is one line per expression, with numbers right-aligned in ten columns, plus the two
  // progress lines that LXMODIFYSTRUCTURE prints between its .T. results.
  EXPECT_EQ(out,
            ".T.\n.T.\nNIL\nAB\nhouse\n.T.\n         1\n.T.\nNIL\n.T.\n.T.\n         0\n.T.\n.T.\nV\n         6\n"
            ".T.\nModifying structure\nApplying aliases\n.T.\n.T.\nVABhouse\n.T.\n.T.\n");
}

TEST_F(TableToolsThroughLxrun, RegisterFindAndRemoveATable) {
  std::filesystem::create_directories(path("reg"));
  int status = 0;
  // Setting CFG[6] echoes the registry folder. The lookup by the upper-case name without an
  // extension still finds the table. A second DBREG_REMOVE of a table already removed answers .F.
  std::string out = lxrun({"CFG[6] := '" + path("reg") + "'", "LXDBCREATE('" + path("words") + "', 'WORD,C,4:') > 0",
                           "DBREG_ADD('" + path("words.dbf") + "', 'Words')", "DBREG_CONTAINS('" + path("WORDS") + "')",
                           "LEN(DBREG_INVENTORY())", "DBREG_REMOVE('" + path("words") + "')",
                           "DBREG_CONTAINS('" + path("words.dbf") + "')", "DBREG_REMOVE('" + path("words") + "')"},
                          &status);
  EXPECT_EQ(status, 0) << readFile("stderr.txt");
  EXPECT_EQ(out, path("reg") + "\n.T.\n.T.\n.T.\n         1\n.T.\n.F.\n.F.\n");
  // The registry itself is kept as bases.dbf in the folder set through CFG[6].
  EXPECT_TRUE(exists("reg/bases.dbf"));
}

}  // namespace
}  // namespace lexmere::dbtest
