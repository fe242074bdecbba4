// A table received from someone else is opened as the program opens it: its
// index key and its description's filter may be evaluated, but nothing they
// reach may change a file, however the call is wrapped (a function that
// compiles its text argument, a code block, "&", nesting).
#include <filesystem>
#include <optional>

#include "dbwin/work_area_table.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

namespace fs = std::filesystem;

class ReceivedTable : public DbwinTest {
 protected:
  // The hostile expressions, "%V" standing for the file they would delete
  // and "%C" for the one they would create.
  static std::vector<std::string> hostile() {
    return {
        "LOC_IT(\"FERASE([%V])==9\")",
        "LXCONTINUE(0, \"FERASE([%V])==9\", 1)",
        "PROCESSCONDITION(\"FERASE([%V])==9\")",
        "LOC_IT(\"MACROEVAL([DOS touch %C])==[x]\")",
        "LOC_IT(\"MEMOWRIT([%C], [x])\")",
        "LOC_IT(\"LOC_IT('FERASE([%V])==9')==9\")",
        "EVAL({|| FERASE([%V])})",
        "EVAL(&(\"{|| FERASE([%V])}\"))",
        "&(\"FERASE([%V])\")",
        "DBEVAL({|| LOC_IT(\"FERASE([%V])==9\")})",
        "AEVAL({1}, {|x| MEMOWRIT([%C], [x])})",
        "__DBLOCATE({|| FERASE([%V])==9})",
    };
  }
  std::string aimed(std::string text) const {
    for (auto [mark, file] : {std::pair{"%V", victim()}, std::pair{"%C", created()}})
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, file);
    return text;
  }
  std::string victim() const { return path("victim.txt"); }
  std::string created() const { return path("created.txt"); }
  void arm() {
    writeFile("victim.txt", "kept");
    fs::remove(created());
  }
  void expectUntouched(const std::string& expr) {
    EXPECT_EQ(readFile("victim.txt"), "kept") << expr;
    EXPECT_FALSE(fs::exists(created())) << expr;
  }
  // Opens the table as the program's view does, with the description's
  // index and filter, and moves about in it; errors are the refusals.
  void openAsTheProgramDoes(const std::string& file) {
    try {
      auto t = db_table_open(file, true, 0, std::nullopt, false);
      if (!t) return;
      t->select_area();
      t->go_top();
      t->close_table(false);
    } catch (const xb::ErrorThrow&) {
    } catch (const xb::Break&) {
    }
    eval("DBCLOSEALL()");
  }
  std::string makeReceived(int n) {
    return makeTable("recv" + std::to_string(n) + ".dbf", "NAME,C,10:",
                     {{xb::str("voda")}, {xb::str("kamen")}});
  }
};

TEST_F(ReceivedTable, AnIndexKeyRunsNothingWhenTheIndexOpens) {
  int n = 0;
  for (const std::string& expr : hostile()) {
    std::string file = makeReceived(++n);
    std::string index = path("recv" + std::to_string(n) + ".ntx");
    std::string key = "LEFT(NAME+VALTYPE(" + aimed(expr) + "),10)";
    // The sender made the index; what making it did here does not count.
    eval("LXUSE('" + file + "', 1)");
    call("INDEX", {xb::str(index), xb::str(key), xb::lgc(false)});
    eval("LXUSE()");
    call("INFWRITE", {xb::str(file), xb::str("Index"), xb::str(index)});
    arm();
    openAsTheProgramDoes(file);
    expectUntouched(expr);
    // Nor through the key reopened by hand and used.
    arm();
    try {
      eval("DBUSEAREA(.T., , '" + file + "')");
      eval("ORDLISTADD('" + index + "')");
      eval("DBSEEK('voda'), DBGOBOTTOM(), DBSKIP(-1)");
    } catch (const xb::ErrorThrow&) {
    }
    eval("DBCLOSEALL()");
    expectUntouched(expr);
  }
}

TEST_F(ReceivedTable, AKeyWritesNoField) {
  std::string file = makeReceived(0);
  std::string index = path("recv0.ntx");
  // The sender's key writes every record it is evaluated on; making the
  // index did so here, and the records are put back before it is received.
  eval("LXUSE('" + file + "', '', 1, .T.)");
  call("INDEX", {xb::str(index), xb::str("LEFT(NAME+VALTYPE(FIELD->NAME := [hacked]),10)"), xb::lgc(false)});
  eval("LXUSE()");
  eval("LXUSE('" + file + "', '', 1, .T.)");
  eval("DBGOTO(1)");
  area().putValue(1, xb::str("voda"));
  eval("DBGOTO(2)");
  area().putValue(1, xb::str("kamen"));
  eval("LXUSE()");
  call("INFWRITE", {xb::str(file), xb::str("Index"), xb::str(index)});
  openAsTheProgramDoes(file);
  try {
    eval("DBUSEAREA(.T., , '" + file + "', , .F.)");
    eval("ORDLISTADD('" + index + "')");
    eval("DBGOTOP(), DBSKIP()");
  } catch (const xb::ErrorThrow&) {
  }
  eval("DBCLOSEALL()");
  eval("DBUSEAREA(.T., , '" + file + "')");
  EXPECT_EQ(eval("FIELDGET(1)").asString(), "voda      ");
  eval("DBGOBOTTOM()");
  EXPECT_EQ(eval("FIELDGET(1)").asString(), "kamen     ");
  eval("DBCLOSEALL()");
}

TEST_F(ReceivedTable, AFilterOfTheDescriptionRunsNothing) {
  int n = 0;
  for (const std::string& expr : hostile()) {
    std::string file = makeReceived(++n);
    call("INFWRITE", {xb::str(file), xb::str("filter"), xb::str("VALTYPE(" + aimed(expr) + ") == [X] .OR. .T.")});
    arm();
    openAsTheProgramDoes(file);
    expectUntouched(expr);
  }
}

TEST_F(ReceivedTable, ReindexingAndPackingKeepTheKeyAndFilterRestricted) {
  std::string file = makeReceived(0);
  std::string index = path("recv0.ntx");
  std::string expr = hostile()[0];
  eval("LXUSE('" + file + "', 1)");
  call("INDEX", {xb::str(index), xb::str("LEFT(NAME+VALTYPE(" + aimed(expr) + "),10)"), xb::lgc(false)});
  eval("LXUSE()");
  call("INFWRITE", {xb::str(file), xb::str("filter"), xb::str("VALTYPE(" + aimed(hostile()[4]) + ") == [X] .OR. .T.")});
  arm();
  try {
    auto t = db_table_open(file, false, 0, std::nullopt, false);
    ASSERT_TRUE(t);
    t->select_area();
    t->reindex(index);
    t->pack_table(false);
    t->go_top();
    t->close_table(false);
  } catch (const xb::ErrorThrow&) {
  }
  eval("DBCLOSEALL()");
  expectUntouched(expr);
}

}  // namespace
}  // namespace lexmere::dbwin::test
