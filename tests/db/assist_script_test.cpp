// A script run by INTER that drives the Assist commands (REPLACE with
// any(), UPDATE by RECNO(), INDEX and SORT of a table with V fields, COUNT),
// with the tables it leaves checked value by value; and scripts run by
// `lxrun FILE`.
#include "../runtime/core/lxrun_process.h"
#include "assist_test_env.h"
#include "db/script_interpreter.h"
#include "runtime/core/blanks.h"
#include "runtime/core/memvar.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

// Each test releases the public memory variables that it declared itself or that the script read
// or set after it runs, so that none of them reaches the next test's script.
class AssistScript : public AssistTest {
 protected:
  void TearDown() override {
    for (const char* v : {"DIR", "N", "R", "SORTED"}) xb::memvar::release(v);
    AssistTest::TearDown();
  }
};

TEST_F(AssistScript, AScriptOfAssistCommandsLeavesTheExpectedTables) {
  // The fourth record's NOTE holds 300 bytes; the checks below expect that value unchanged in both
  // words.dbf and sorted.dbf.
  makeTable("words.dbf", "WORD,C,12:MEAN,V,6:NOTE,V,6:NUM,N,5:",
            {{xb::str("cat"), xb::str("x"), xb::str("pet"), xb::num(3)},
             {xb::str("dog"), xb::str("friend"), xb::str("x"), xb::num(5)},
             {xb::str("x"), xb::str("x"), xb::str("x"), xb::num(7)},
             {xb::str("bird"), xb::str("flyer"), xb::str(std::string(300, 'b')), xb::num(2)}});
  // Closes the table, so the script works on the files and not on an area that the test left open.
  call("LXUSE");
  makeTable("src.dbf", "WORD,C,12:NUM,N,5:",
            {{xb::str("ant"), xb::num(10)}, {xb::str("bee"), xb::num(20)}, {xb::str("cow"), xb::num(30)},
             {xb::str("doe"), xb::num(40)}, {xb::str("elk"), xb::num(50)}});
  call("LXUSE");
  // These are declared public so that the script can read DIR and set N, R and SORTED, and the
  // test can still read them once the script ends; DIR ends with "/".
  for (const char* v : {"DIR", "N", "R", "SORTED"}) xb::memvar::declarePublic(v);
  xb::memvar::put("DIR", xb::str(dir_ + "/"));

  // On failure, the message is the last text that the scripted host showed, if there was any.
  ASSERT_TRUE(db::run_script(std::string(LEXMERE_FIXTURES) + "/db/assist/assist_job.prg"))
      << (host_.shown.empty() ? std::string() : host_.shown.back().text);
  EXPECT_EQ(areas().currentArea(), nullptr) << "the script closes its table";
  EXPECT_EQ(xb::memvar::get("N").asInt(), 1);
  EXPECT_EQ(xb::memvar::get("R").asString(), "one");
  EXPECT_EQ(xb::memvar::get("SORTED").asString(), path("sorted.dbf"));

  openTable("words.dbf");
  // words.dbf now has five records, one more than it was made with, and the fifth has empty V
  // fields.
  EXPECT_EQ(column(1), (Strings{"ant", "bee", "cow", "doe", "elk"}));
  EXPECT_EQ(column(2), (Strings{"y1", "friend", "y3", "flyer", ""}));
  EXPECT_EQ(column(3), (Strings{"pet", "y2", "y3", std::string(300, 'b'), ""}));
  EXPECT_EQ(column(4), (Strings{"10", "20", "30", "40", "50"}));
  call("LXUSE");
  openTable("sorted.dbf");
  // The MEAN column below ascends ("", flyer, friend, y1, y3), and the other columns follow its
  // records, so the order elk, doe, bee, ant, cow comes from sorting on that V field.
  EXPECT_EQ(column(1), (Strings{"elk", "doe", "bee", "ant", "cow"}));
  EXPECT_EQ(column(2), (Strings{"", "flyer", "friend", "y1", "y3"}));
  EXPECT_EQ(column(3), (Strings{"", std::string(300, 'b'), "y2", "pet", "y3"}));
  EXPECT_EQ(column(4), (Strings{"50", "40", "20", "10", "30"}));
  EXPECT_TRUE(exists("words.bak")) << "UPDATE's backup";
  EXPECT_FALSE(exists("sorted.ntx"));
}

TEST_F(AssistScript, LxrunRunsAScriptFileThroughInter) {
  // The test is skipped rather than failed when the lxrun binary has not been built.
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  std::string t = path("t.dbf");
  // The script makes three records w1..w3, then replaces field 2 with UPPER(WORD) where RECNO() >
  // 1, so the expected MEAN column is "", W2, W3.
  writeFile("job.prg", "LXDBCREATE('" + t + "', 'WORD,C,10:MEAN,V,6:')\r\n"
                       "LXUSE('" + t + "')\r\n"
                       "I := 0\r\n"
                       "DO WHILE I < 3\r\n"
                       "  I := I + 1\r\n"
                       "  DBAPPEND()\r\n"
                       "  FIELDPUT(1, 'w' + STR(I, 1))\r\n"
                       "ENDDO\r\n"
                       "REPLACE('2', 'ALL', 'RECNO() > 1', .F., 'UPPER(WORD)')\r\n");
  // The path is given without an extension, yet job.prg is the file that runs.
  lxtest::LxrunResult r = lxtest::runLxrun({path("job")});
  EXPECT_EQ(r.status, 0) << r.err;
  openTable("t.dbf");
  EXPECT_EQ(column(1), (Strings{"w1", "w2", "w3"}));
  EXPECT_EQ(column(2), (Strings{"", "W2", "W3"}));
  call("LXUSE");

  // An ENDIF with no IF makes lxrun exit with status 1 and write an error that names the
  // statement.
  writeFile("bad.prg", "x := 1\r\nENDIF\r\n");
  r = lxtest::runLxrun({path("bad.prg")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ENDIF without IF: (line 1) :"), std::string::npos) << r.err;
}


// ORDINDEX of a V or memo field sorts by the whole values, whichever record
// is current while it is built: on a short value, on a long one, or at the
// end of file.
TEST_F(AssistScript, OrdIndexOfVAndMemoFieldsSortsWholeValuesWhereverBuilt) {
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  const std::string t = path("long.dbf");
  const std::string k30(30, 'k'), k60(60, 'k');
  // Each string becomes one `-e` argument, and lxrun prints one output line for each of them
  // (checked below), so output lines can be matched to expressions by position.
  std::vector<std::string> e = {"LXDBCREATE('" + t + "', 'WORD,V,6:NOTE,M,10:')", "LXUSE('" + t + "')"};
  // Records 2 and 3 share their first 60 bytes, so placing 3 (...A) before 2 (...Z) needs the
  // whole 61-byte value to be compared.
  for (const std::string& v : {std::string("x"), k60 + "Z", k60 + "A", k30 + "{U+00E9}b", k30 + "ec"})
    for (const char* put : {"DBAPPEND()", "FIELDPUT(1, '", "FIELDPUT(2, '"})
      e.push_back(put[0] == 'D' ? std::string(put) : put + v + "')");
  struct Case {
    const char* field;
    int current;
  };
  // Record 1 is short and record 3 is long; record 6 lies past the five records, so that index is
  // built at end of file.
  const Case cases[] = {{"WORD", 1}, {"WORD", 3}, {"WORD", 6}, {"NOTE", 1}, {"NOTE", 6}};
  // This is the position of the first output line after the setup expressions: 2 + 5 × 3 = 17.
  const size_t prefix = e.size();
  for (const Case& c : cases) {
    const std::string index = path(std::string(c.field) + std::to_string(c.current));
    for (const std::string& x : {"DBGOTO(" + std::to_string(c.current) + ")", "ORDINDEX('" + index + "', '" + c.field + "')",
                                 "ORDLISTADD('" + index + "')", std::string("DBGOTOP()")})
      e.push_back(x);
    // ORDLISTCLEAR comes after the five RECNO()/DBSKIP() pairs, so each case's walk uses only its
    // own index.
    for (int i = 0; i < 5; ++i) e.insert(e.end(), {"RECNO()", "DBSKIP()"});
    e.push_back("ORDLISTCLEAR()");
  }
  std::vector<std::string> args;
  for (const std::string& x : e) args.insert(args.end(), {"-e", x});
  lxtest::LxrunResult r = lxtest::runLxrun(args);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  // stdout is split at each '\n', and any text after the last newline is dropped.
  for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(r.out.substr(at, nl - at));
  ASSERT_EQ(lines.size(), e.size());
  size_t at = prefix;
  for (const Case& c : cases) {
    std::string order;
    // Skips the lines of DBGOTO, ORDINDEX, ORDLISTADD and DBGOTOP. Each step of 2 then reads a
    // RECNO() line and passes over DBSKIP's line, and ++at passes ORDLISTCLEAR, which makes 15
    // lines per case.
    at += 4;
    for (int i = 0; i < 5; ++i, at += 2) order += xb::trimmedSpaces(lines[at]) + " ";
    ++at;
    EXPECT_EQ(order, "4 5 3 2 1 ") << c.field << " built on record " << c.current << ": ...éb, ...ec, ...A, ...Z, x";
  }
}

}  // namespace
}  // namespace lexmere::dbtest
