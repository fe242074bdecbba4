// The formatting functions as a script sees them: expressions evaluated by
// lxrun and printed the way the ? command prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../core/lxrun_process.h"

namespace {

using lxtest::LxrunResult;

// Runs lxrun with -e for each expression; its stdout and exit status.
LxrunResult lxrun(const std::vector<std::string>& exprs) { return lxtest::evalWithLxrun(exprs); }

// All cases run in one lxrun process, and each expression prints exactly one line.
TEST(LxrunFormatting, PrintedResults) {
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  struct Case {
    const char* expr;
    const char* printed;
  } cases[] = {
      {"STR(5)", "         5"},
      {"5", "         5"},
      {"STR(1.5)", "         1.5"},
      {"1/3", "         0.33"},
      {"STR(2.675, 6, 2)", "  2.68"},
      {"STR(-2.5, 3)", " -3"},
      {"STR(1234, 3)", "***"},
      {"ROUND(-1.005, 2)", "        -1.01"},
      {"INT(-7.9)", "        -7"},
      {"MOD(-3, 2)", "         1.00"},
      {"VAL(\"12.50\")", "12.50"},
      {"STRZERO(-5, 4)", "-005"},
      {"HB_NTOS(1/4)", "0.25"},
      {"TRANSFORM(1234.5, \"@E 9,999.99\")", "1.234,50"},
      {"TRANSFORM(\"5551234\", \"@R 999-9999\")", "555-1234"},
      {"SUBSTR(\"abcde\", -2)", "de"},
      {"LEN(CHR(0) + \"a\")", "         2"},
      {"DTOS(STOD(\"20240229\") + 1)", "20240301"},
      {"STOD(\"20240229\")", "02/29/24"},
      {"CTOD(\"02/30/24\")", "  /  /  "},
      {"YEAR(STOD(\"20240229\"))", " 2024"},
      {"CDOW(STOD(\"20240229\"))", "Thursday"},
      {"HB_VALTOEXP({1, \"a\", .T.})", "{1, \"a\", .T.}"},
      {"HB_STRFORMAT(\"Checking line %d of %d\", 3, 10)", "Checking line 3 of 10"},
  };
  std::vector<std::string> exprs;
  std::string expected;
  for (const Case& c : cases) {
    exprs.push_back(c.expr);
    expected += std::string(c.printed) + "\n";
  }
  LxrunResult r = lxrun(exprs);
  EXPECT_EQ(r.status, 0);
  // Compared line by line so a failure names the expression.
  size_t pos = 0;
  // Walks the output one line per case; once the output runs out, `pos` sits at its end and each
  // remaining case is compared with an empty line.
  for (const Case& c : cases) {
    size_t nl = r.out.find('\n', pos);
    std::string line = nl == std::string::npos ? r.out.substr(pos) : r.out.substr(pos, nl - pos);
    EXPECT_EQ(line, c.printed) << c.expr;
    pos = nl == std::string::npos ? r.out.size() : nl + 1;
  }
}

TEST(LxrunFormatting, SettingsChangeThePrintedForms) {
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  // SET returns the value it replaces: the date format "mm/dd/yy", epoch 1900, 2 decimals and
  // fixed .F. The epoch 1950 makes "49" mean 2049, four decimals give 0.3333, and fixed on shows
  // 1.5 as 1.5000.
  LxrunResult r = lxrun({"SET(4, \"dd.mm.yyyy\")", "STOD(\"20240229\")", "SET(5, 1950)",
                 "DTOS(CTOD(\"01.02.49\"))", "SET(3, 4)", "1/3", "SET(2, .T.)", "1.5"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "mm/dd/yy\n29.02.2024\n      1900\n20490201\n         2\n         0.3333\n.F.\n         1.5000\n");
}

TEST(LxrunFormatting, UncaughtArgumentErrorEndsWithStatusOne) {
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  // A numeric first argument to SUBSTR raises an argument error that nothing catches, so lxrun
  // exits with status 1.
  LxrunResult r = lxrun({"SUBSTR(5, 1)"});
  EXPECT_EQ(r.status, 1);
}

}  // namespace
