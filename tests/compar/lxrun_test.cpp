// The comparative functions as expressions reach them: through lxrun, with
// the program's own start-up.
#include <sys/wait.h>

#include <cstdio>

#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

class Lxrun : public ComparTest {
 protected:
  void SetUp() override {
    ComparTest::SetUp();
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  }
  // Standard output of lxrun run in the test's folder; fails the test when
  // lxrun ends with an error.
  std::string lxrun(const std::vector<std::string>& expressions) {
    std::string cmd = "cd " + dir_ + " && " LEXMERE_LXRUN;
    for (const std::string& e : expressions) {
      cmd += " -e '";
      for (char c : e) cmd += c == '\'' ? std::string("'\\''") : std::string(1, c);
      cmd += "'";
    }
    cmd += " 2>" + path("stderr");
    std::FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << readFile("stderr");
    return out;
  }
};

TEST_F(Lxrun, ListsRatesAndYears) {
  EXPECT_EQ(lxrun({"SUMSWAD()", "SETLIST(100)", "SUMSWAD()", "GLOTTOCHRONOLOGY_METHOD(\"Standard\", 5, 110)",
                   "CORRVALUE(10)", "YEARADBC(THEYEAR(LOG(0.86) / -0.28))", "LEXRANGE(\"Burn\")"}),
            "     18095\n       110\n     14950\nExperimental\n         0.954\n1411 A.D.\n        74\n");
}

TEST_F(Lxrun, WordlistMadeAndDated) {
  std::string out = lxrun({
      "CRELIST(\"fam\", \"abc,def\")",
      "DBUSEAREA(.T., NIL, \"fam\", \"FAM\", .F., .F.)",
      "DBEVAL({|| FIELDPUT(4, RECNO()), FIELDPUT(6, IIF(RECNO() > 97, 500, RECNO())), "
      "FIELDPUT(3, \"20\"), FIELDPUT(5, \"20\")})",
      "GLOTTOCHRONOLOGY_METHOD(\"Swadesh\", 14, 110, 110, 110)",
      "TALLY({}, \"abc\", \"def\")[1]",
      "YEARADBC(THEYEAR(TALLY({}, \"abc\", \"def\")[2]))",
      "MAXNUMBER()",
      "DBCLOSEAREA()",
      "ISWORDLIST(\"fam.dbf\")",
  });
  // 96 of 110 meanings share their root.
  EXPECT_EQ(out, ".T.\nNIL\nNIL\nExperimental\n         0.87\n" +
                     eval("YEARADBC(THEYEAR(LOG(96 / 110) / -0.28))").asString() + "\n500 in DEFNUM, number 97\nNIL\n.T.\n");
}

// A script's filter decides which meanings a headless dating counts, and
// the report says so.
TEST_F(Lxrun, ReportOfAFilteredDatingNamesTheFilter) {
  std::string out = lxrun({
      "CRELIST(\"fam\", \"abc,def\")",
      "DBUSEAREA(.T., NIL, \"fam\", \"FAM\", .F., .F.)",
      "DBEVAL({|| FIELDPUT(4, RECNO()), FIELDPUT(6, IIF(RECNO() > 41, 500, RECNO())), "
      "FIELDPUT(3, \"20\"), FIELDPUT(5, \"20\")})",
      "GLOTTOCHRONOLOGY_METHOD(\"Swadesh\", 14, 110, 110, 110)",
      "LXFILTER(\"NUMBER <= 50\")",
      "cReport := \"\"",
      "TALLY({}, \"abc\", \"def\", .F., NIL, .F., {|c| cReport += c})[1]",
      "cReport",
  });
  EXPECT_NE(
      out.find("\n PERCENT: 80%\n DATING: Circa " + eval("YEARADBC(THEYEAR(LOG(0.8) / -0.28))").asString() +
               "\n Filter applied: NUMBER <= 50 (51 of 111 records kept)\n"),
      std::string::npos)
      << out;
}

// Wrong input in a headless script: the warning is logged, COIN and TALLY
// give their failure values, and the script runs on to its end.
TEST_F(Lxrun, WrongInputLeavesTheScriptRunning) {
  std::string out = lxrun({
      "CRELIST(\"fam\", \"abc,def\")",
      "DBUSEAREA(.T., NIL, \"fam\", \"FAM\", .F., .F.)",
      "DBEVAL({|| FIELDPUT(4, RECNO()), FIELDPUT(6, IIF(RECNO() == 50, 0, RECNO())), "
      "FIELDPUT(3, \"20\"), FIELDPUT(5, \"20\")})",
      "GLOTTOCHRONOLOGY_METHOD(\"Standard\", 5, 110, 110, 110)",
      "COIN(\"abc\", \"def\")",
      "TALLY({}, \"abc\", \"def\")[1]",
      "\"still running\"",
  });
  EXPECT_EQ(out, ".T.\nNIL\nNIL\nExperimental\nNIL\nNIL\nstill running\n");
}

TEST_F(Lxrun, MenuPromptsAndTreeGroupings) {
  // Without windows every form is cancelled; the commands end quietly.
  std::string out = lxrun({
      "VALIDLANGLIST(\"abc,def\")",
      "VALIDLANGLIST(\"abc, def\")",
      "CHOOSEFROM(\"T\", \"P\", {\"a\", \"b\"})",
      "SCREENMENU(\"T\", {\"a\", \"b\"})",
      "AREQUEST(\"Name? \")",
      "ASKFNAME(\"File? \")",
      "COMPAR(2371)",
      "COMPAR(2356)",
      "EVAL(BOVEREXIST(), \"nosuchfile\")",
      "TREE_LEAFGROUPS({{0.5, {\"A\", \"C\"}, \"A+C\"}, {1.2, {\"A\", \"B\"}, \"A+B\"}, "
      "{1.95, \"A\", \"A\"}, {1.95, \"B\", \"B\"}, {1.95, \"C\", \"C\"}})[2][1]",
      "BRANCH_LEAVES({0.5, \"B\", {1.95, \"B\"}, {1.95, \"A\"}})[1]",
      "CRETWO(\"nosuch\", \"other\")",
  });
  EXPECT_EQ(out,
            ".T.\n.F.\nNIL\n         0\n\n\nNIL\nNIL\n.T.\n"
            "Branches: {{1.95, C}, {1.95, B}, {1.95, A}, {1.2, A, {1.95, A}, {1.95, B}}, "
            "{0.5, A, {1.2, A, {1.95, A}, {1.95, B}}, {1.95, C}}}\n"
            "Tree: {0.5, A, {1.2, A, {1.95, A}, {1.95, B}}, {1.95, C}}\n"
            "A,B,C,\nA\n.F.\n");
}

TEST_F(Lxrun, EtymostatisticalFormula) {
  EXPECT_EQ(lxrun({"THEFORMULA(0.5)", "THEFORMULA(1)", "THEFORMULA(0)", "LXMROOT(2)", "UNITRANS()"}),
            "         5.0000\n         0.0000\n         0.0000\nNIL\nNIL\n");
}

TEST_F(Lxrun, WordIdentification) {
  // A file of three records: two words of one meaning that begin alike.
  std::string out = lxrun({
      "CHECK(\"-tam\", \"tom\")",
      "CHECK(\"kul\", \"rib\")",
      "LXDBCREATE(\"w\", {{\"NUMBER\", \"N\", 3, 0}, {\"WORD\", \"C\", 10, 0}, {\"AAA\", \"C\", 9, 0}, "
      "{\"AAANUM\", \"N\", 4, 0}, {\"BBB\", \"C\", 9, 0}, {\"BBBNUM\", \"N\", 4, 0}}) > 0",
      "DBUSEAREA(.F., NIL, \"w\", \"W\", .F., .F.)",
      "DBAPPEND()",
      "DBAPPEND()",
      "FIELDPUT(1, 1) + FIELDPUT(4, 0) + FIELDPUT(6, 0)",
      "FIELDPUT(3, \"tada\") + FIELDPUT(5, \"tedo\")",
      "M := 0",
      "RESEARCH(2, \"AAA\", \"BBB\", @M)",
      "STR(M, 1) + STR(FIELDGET(4), 2) + STR(FIELDGET(6), 2)",
      "ENUMER()",
      "IDENT(\"nosuch\")",
      "IDENTMENU(\"nosuch\", \"AAA\", \"BBB\")",
      "RECHERCH(\"nosuch\", \"AAA\", \"BBB\", 3, \"t\", 1, .F., \"a\", {}, {})",
  });
  EXPECT_EQ(out, ".T.\n.F.\n.T.\nNIL\nNIL\nNIL\n         1\ntadatedo\n         0\nNIL\n1 1 1\nNIL\n.F.\nNIL\nNIL\n");
}

// Without windows TREEBOX still refuses an empty tree; a filled one opens
// nothing and says nothing.
TEST_F(Lxrun, TreeboxChecksItsTree) {
  EXPECT_EQ(lxrun({"TREEBOX(0, \"x\", {}, .T.)", "TREEBOX(0, \"x\", {{1.95, \"ENG\", \"English\"}}, .T.)"}), "NIL\nNIL\n");
  EXPECT_EQ(readFile("stderr"), "Error: Empty tree, file structure may be wrong!\n");
}

}  // namespace
}  // namespace lexmere::compar::test
