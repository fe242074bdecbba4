// The export functions reached by name from expressions, through lxrun.
#include "export_test_env.h"

namespace lexmere::procs::test {
namespace {

// Runs the lxrun executable with one -e expression per argument and checks what it prints: each
// expression's result goes to its own line, so a result that holds line ends spans several lines
// and the output ends with an empty element after the last newline. The first test builds a table
// with one record and reads the SQL that EXPORT_SQL hands to its block, while the later tests
// cover ODBC calls, the procedure forms without windows, and CONVTABLE's steps on a table opened
// under _SYSCONVTABLE1.
TEST_F(ExportTest, ExportFunctionsThroughLxrun) {
  const std::string table = path("words.dbf");
  std::vector<std::string> argv = {
      LEXMERE_LXRUN,
      "-e", "DBCREATE('" + table + "', {{'NAME','C',6,0},{'GLOSS','V',6,0}})",
      "-e", "DBUSEAREA(.T.,, '" + table + "')",
      "-e", "DBAPPEND()",
      "-e", "FIELDPUT(1, \"o'k\")",
      "-e", "FIELDPUT(2, 'gloss')",
      "-e", "DBCLOSEAREA()",
      "-e", "__MVPUBLIC('A')",
      "-e", "A := {}",
      "-e", "EXPORT_SQL('" + table + "', {|s| AADD(A, s)}, 'PostgreSQL/SQLite', '', .F.)",
      "-e", "A[3]",
      "-e", "DLMCOPY()",
      "-e", "DLMCOPY('" + path("none.dbf") + "', '" + path("x.csv") + "')",
      "-e", "ODBC_EXEC(0, '')",
      "-e", "ESCAPE_ASCII_MARKS('^')",
  };
  int status = -1;
  const std::string out = run(argv, &status);
  EXPECT_EQ(status, 0) << out;
  const std::vector<std::string> lines = split(out, '\n');
  ASSERT_GE(lines.size(), 14u) << out;
  // The apostrophe in "o'k" comes back doubled inside the quoted SQL value, and the field names
  // come out in lower case.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 14),
            (std::vector<std::string>{".T.", "INSERT INTO \"words\" (\"name\",\"gloss\") VALUES ('o''k','gloss');", "",
                                      ".F.", ".F.", "        -2"}));
}

// The ODBC functions reach the driver manager through lxrun's stand-ins,
// which load it on first use.
TEST_F(ExportTest, OdbcThroughLxrun) {
  // The test is skipped rather than failed when the private SQLite ODBC driver cannot be set up.
  if (!use_private_sqlite_odbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  const std::string db = path("o.db");
  std::vector<std::string> argv = {
      LEXMERE_LXRUN,
      "-e", "__MVPUBLIC('E'), __MVPUBLIC('C')",
      "-e", "ODBC_INIT(@E)",
      "-e", "ODBC_DRIVERS(E)[1]",
      "-e", "ODBC_CONNECT('DRIVER={NoSuchDriver};DBQ=x', E, @C)",
      "-e", "ODBC_CONNECT('DRIVER={SQLite3};Database=" + db + "', E, @C)",
      "-e", "ODBC_EXEC(C, UCS2_7BIT('CREATE TABLE t (a TEXT)'))",
      "-e", "ODBC_EXEC(C, UCS2_7BIT(\"INSERT INTO t VALUES ('x')\"))",
      "-e", "ODBC_EXEC(C, UCS2_7BIT('INSERT INTO nosuchtable VALUES (1)'))",
      "-e", "ODBC_COMMIT(E, C)",
      "-e", "ODBC_DISCONNECT(C)",
      "-e", "ODBC_DEINIT(E)",
  };
  int status = -1;
  const std::string out = run(argv, &status);
  EXPECT_EQ(status, 0) << out;
  // A 0 marks a call that succeeded and a -1 one that failed: the unknown driver and the insert
  // into a missing table, while the calls after that failed insert still return 0.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{"NIL", "         0", "SQLite3", "        -1", "         0",
                                                         "         0", "         0", "        -1", "         0",
                                                         "         0", "         0", ""}))
      << out;
  // The inserted row is read back through SQLite directly, so the commit must have reached the
  // file.
  expect_rows(sqlite_rows(db, "t"), {{"x"}}, "ODBC_EXEC through lxrun");
}

// Without windows the forms answer Cancel: nothing runs, nothing is written.
TEST_F(ExportTest, ProcedureFormsThroughLxrun) {
  std::vector<std::string> argv = {
      LEXMERE_LXRUN,
      "-e", "LXCURRENTMASK()",
      "-e", "LXCURRENTTEXT() + '|' + LXCURRENTDBF() + '|' + LXCURRENTNONDBFMASK()",
      "-e", "__MVPUBLIC('L')",
      "-e", "L := .T.",
      "-e", "LEN(CHECKEXISTENCE(@L, 'Title', {{5, 'Source', '" + path("none") + "'}}))",
      "-e", "L",
      "-e", "PROCEDURES()",
      "-e", "CONVERT()",
      "-e", "LXMPROC_DLMCOPY_UI()",
      "-e", "MERGE()",
      "-e", "CONVFOX()",
  };
  int status = -1;
  const std::string out = run(argv, &status);
  EXPECT_EQ(status, 0) << out;
  // CHECKEXISTENCE on a missing file returns an empty array and sets L, passed by reference, from
  // .T. to .F.; the forms then print NIL or .F. because they run nothing.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{"*", "||*", "NIL", ".T.", "         0", ".F.", ".F.", "NIL",
                                                         ".F.", ".F.", "NIL", ""}));
}

// CONVTABLE's steps as script functions, on a user table open under
// _SYSCONVTABLE1.
TEST_F(ExportTest, ConversionStepsThroughLxrun) {
  const std::string table = path("conv.dbf");
  const std::string words = path("words.dbf");
  // Fourteen bytes in all (6 + 2 + 4 + 2), the value READBUFF leaves in P because the file is
  // shorter than one piece.
  write_file(path("in.txt"), "banana\r\nanna\r\n");
  // The one table record maps "a" to "o": CONVLINE wraps each replacement in "<" and ">", CONVTEXT
  // and CONVDBF pass empty marks, so "java" becomes "jovo" and the number field is copied
  // unchanged.
  std::vector<std::string> argv = {
      LEXMERE_LXRUN,
      "-e", "DBCREATE('" + table + "', {{'SRC','C',5,0},{'DST','C',5,0}})",
      "-e", "DBUSEAREA(.T.,, '" + table + "', '_SYSCONVTABLE1', .T.)",
      "-e", "DBAPPEND(), FIELDPUT(1, 'a'), FIELDPUT(2, 'o'), DBCOMMIT()",
      "-e", "DBCREATE('" + words + "', {{'NAME','C',8,0},{'N','N',3,0}})",
      "-e", "DBUSEAREA(.T.,, '" + words + "', 'W'), DBAPPEND(), FIELDPUT(1, 'java'), FIELDPUT(2, 7), DBCLOSEAREA()",
      "-e", "CONVLINE('banana', 'SRC', 'DST', '', '<', '>')",
      "-e", "__MVPUBLIC('H'), __MVPUBLIC('P')",
      "-e", "H := FOPEN('" + path("in.txt") + "'), P := 0",
      "-e", "READBUFF(H, @P)",
      "-e", "P",
      "-e", "FCLOSE(H)",
      "-e", "CONVTEXT('" + path("in.txt") + "', '" + path("out.txt") + "', 'SRC', 'DST', '', '', '')",
      "-e", "MEMOREAD('" + path("out.txt") + "')",
      "-e", "CONVDBF('" + words + "', '" + path("out.dbf") + "', '', 'SRC', 'DST', '', '', '')",
      "-e", "DBUSEAREA(.T.,, '" + path("out.dbf") + "', 'O'), TRIM(FIELDGET(1)) + STR(FIELDGET(2), 3)",
  };
  int status = -1;
  const std::string out = run(argv, &status);
  EXPECT_EQ(status, 0) << out;
  // READBUFF's and MEMOREAD's results hold CR LF line ends, so each of them spans three output
  // lines here.
  EXPECT_EQ(split(out, '\n'),
            (std::vector<std::string>{".T.", "NIL", "NIL", ".T.", "NIL", "b<o>n<o>n<o>", "NIL", "         0", "banana\r",
                                      "anna\r", "", "        14", ".T.", ".T.", "bonono\r", "onno\r", "", ".T.",
                                      "jovo  7", ""}));
}

}  // namespace
}  // namespace lexmere::procs::test
