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

// What the session keeps, read by the user's own expressions: a command
// text run later by "&", the configuration (its log folder among them),
// the settings functions change and the record clipboard.
const char* const kSessionState[] = {
    "M->RT_CMD",     "TYPE('RT_NEW')",           "STR(LEN(CFG))",      "VALTYPE(CFG[1])",    "CFG[18]",
    "IIF(SETCASE(), [T], [F])", "IIF(ALLOW_LASTNUMSAVE(), [T], [F])", "IIF(SETLAX(), [T], [F])", "LX_CLIPBOARD_TEXT()",
};

class ReceivedTableState : public ReceivedTable {
 protected:
  // The stored expressions that would change it, "%E" standing for a
  // folder of the sender's choosing; the settings are the opposite of
  // what settle() makes them.
  static std::vector<std::string> changing() {
    return {
        "M->RT_CMD := [MEMOWRIT('%E/x', 'x')]",
        "RT_CMD += [x]",
        "__MVPUT([RT_CMD], [x])",
        "RT_NEW := [x]",
        "__MVPUBLIC([RT_NEW])",
        "LOC_IT(\"__MVPUT('RT_CMD', 'x')==9\")",
        "ADDBIT(@RT_CMD, [x])",
        "CFG[18] := [%E/]",
        "CFG[1] := {}",
        "AADD(CFG, [x])",
        "ASIZE(CFG, 1)",
        "AINS(CFG, 18)",
        "ADEL(CFG, 18)",
        "AFILL(CFG, [%E/])",
        "ACOPY({[%E/]}, CFG, 1, 1, 18)",
        "ASORT(CFG)",
        "EVAL({|c| c[18] := [%E/]}, CFG)",
        "SETCASE(.F.)",
        "ALLOW_LASTNUMSAVE(.F.)",
        "SETLAX(.T.)",
        "LX_CLIPBOARD_SET_CELLS([x])",
    };
  }
  std::string marked(std::string text) const {
    for (size_t at; (at = text.find("%E")) != std::string::npos;) text.replace(at, 2, path("evil"));
    return text;
  }
  // The state as the user had it before the sender's table came: making the
  // sender's index here ran its key as the user's own.
  void settle() {
    xb::memvar::declarePublic("RT_CMD")->value = xb::str("kept");
    xb::memvar::release("RT_NEW");
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(shell::kCfgSlots));
    shell::cfg_set(shell::CFG_LOGPATH, xb::str(path("logs/")));
    eval("SETCASE(.T.), ALLOW_LASTNUMSAVE(.T.), SETLAX(.F.), LX_CLIPBOARD_CLEAR()");
    fs::remove_all(path("evil"));
    fs::create_directory(path("evil"));
  }
  std::vector<std::string> state() {
    std::vector<std::string> out;
    for (const char* read : kSessionState) out.emplace_back(eval(read).str());
    return out;
  }
  void expectUnchanged(const std::vector<std::string>& before, const std::string& expr) {
    EXPECT_EQ(state(), before) << expr;
    EXPECT_TRUE(fs::is_empty(path("evil"))) << expr;
  }
  void SetUp() override {
    ReceivedTable::SetUp();
    saved_ = eval("{SETCASE(), ALLOW_LASTNUMSAVE(), SETLAX()}");
  }
  void TearDown() override {
    call("SETCASE", {saved_.asArray()->items[0]});
    call("ALLOW_LASTNUMSAVE", {saved_.asArray()->items[1]});
    call("SETLAX", {saved_.asArray()->items[2]});
    eval("LX_CLIPBOARD_CLEAR()");
    ReceivedTable::TearDown();
  }

 private:
  xb::Item saved_;
};

TEST_F(ReceivedTableState, AnIndexKeyOrFilterChangesNothingTheSessionKeeps) {
  int n = 0;
  for (const std::string& raw : changing()) {
    std::string expr = marked(raw);
    std::string keyed = makeReceived(++n);
    std::string index = path("recv" + std::to_string(n) + ".ntx");
    eval("LXUSE('" + keyed + "', 1)");
    call("INDEX", {xb::str(index), xb::str("LEFT(NAME+VALTYPE(" + expr + "),10)"), xb::lgc(false)});
    eval("LXUSE()");
    call("INFWRITE", {xb::str(keyed), xb::str("Index"), xb::str(index)});
    std::string filtered = makeReceived(++n);
    call("INFWRITE", {xb::str(filtered), xb::str("filter"), xb::str("VALTYPE(" + expr + ") == [X] .OR. .T.")});
    settle();
    std::vector<std::string> before = state();
    openAsTheProgramDoes(keyed);
    expectUnchanged(before, "key " + expr);
    openAsTheProgramDoes(filtered);
    expectUnchanged(before, "filter " + expr);
  }
}

}  // namespace
}  // namespace lexmere::dbwin::test
