// The database dialogs and Assist commands played by a scripted user on a
// table made by the test: refusals and their messages, the List's RTF,
// Sum, Average and Count of a condition, and a Sort that is not allowed to
// overwrite its target, that is refused while another program has the
// target open, and after which the view shows its sorted table in natural
// order.
#include "dbwin/database_dialogs.h"

#include <filesystem>
#include <functional>

#include "dbwin/assist_dialogs.h"
#include "dbwin/work_area_table.h"
#include "dbwin_test_env.h"
#include "other_program.h"
#include "shell/history.h"

namespace lexmere::dbwin {
namespace {

using Turn = xb::ScriptedHost::FormTurn;

class DatabaseDialogs : public test::DbwinTest {
 protected:
  std::string wordsTable() {
    return makeTable("words.dbf", "WORD,C,8:GLOSS,V,10:N1,N,5",
                     {{xb::str("kamen"), xb::str("a {stone}"), xb::num(2)},
                      {xb::str("voda"), xb::str("back\\slash"), xb::num(3)},
                      {xb::str("ruka"), xb::str("hand"), xb::num(5)}});
  }
  std::unique_ptr<DbTable> words() {
    auto t = db_table_open(wordsTable(), false, 1, std::nullopt, false);
    if (t) t->field_list = {1, 2, 3};
    return t;
  }
  std::string message(size_t i) { return i < host.shown.size() ? host.shown[i].text : ""; }
  // The Sort form answered with a target and a key, and Yes to replacing
  // the target.
  void answerSort(const std::string& target, const std::string& key) {
    Turn sort;
    sort.edits = {{0, target}, {1, key}};
    host.forms = {sort};
    host.answers = {xb::ID_YES};
  }
  // The words of the table in physical order, read in work area 11; work
  // area 1 is selected again.
  std::string wordsOnDisk(const std::string& file) {
    eval("LXUSE('" + file + "', '', 11)");
    std::string words;
    for (long r = 1, n = static_cast<long>(eval("RECCOUNT()").asInt()); r <= n; ++r)
      words += eval("DBGOTO(" + std::to_string(r) + "), TRIM(FIELDGET(1))").asString() + " ";
    eval("DBCLOSEAREA(), DBSELECTAREA(1)");
    return words;
  }
};

TEST_F(DatabaseDialogs, LengthAndNameChecks) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(field_check_length(*t, 1, "kamenkam   "));
  EXPECT_FALSE(field_check_length(*t, 1, "kamenkamen"));
  EXPECT_EQ(message(0).substr(0, 38), "The text you have entered is too long.");
  EXPECT_TRUE(field_check_length(*t, 2, std::string(50, 'x')));  // not 'C'
  for (const char* bad : {"a\\b", "a/b", ".", "..", ""}) EXPECT_TRUE(index_name_fault(bad).has_value()) << bad;
  EXPECT_FALSE(index_name_fault("words1").has_value());
  EXPECT_EQ(rename_fault(*t, 1, "GLOSS").value_or(""), "Field already defined!");
  EXPECT_FALSE(rename_fault(*t, 1, "WORD").has_value());
  EXPECT_EQ(rename_fault(*t, 1, "9X").value_or(""), "A field name must start with a letter or an underscore");
}

TEST_F(DatabaseDialogs, ARefusedRenameKeepsTheFormOpenAndCancelChangesNothing) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  Turn first;
  first.edits = {{0, "gloss"}};
  Turn second;
  second.end = xb::ScriptedHost::FormEnd::Cancel;
  host.forms = {first, second};
  bool refreshed = false;
  ViewSide v;
  v.fields_changed = [&] { refreshed = true; };
  field_rename_dialog(*t, v, 1);
  EXPECT_EQ(message(0), "Field already defined!");
  EXPECT_FALSE(refreshed);
  EXPECT_EQ(t->fields[0].name, "WORD");
}

TEST_F(DatabaseDialogs, TheListEscapesItsValuesAndRepeatsItsHeader) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  std::string out = path("list.rtf");
  ASSERT_TRUE(list_records_rtf(*t, out, "N1 > 2", true));
  std::string rtf = readFile("list.rtf");
  EXPECT_NE(rtf.find("\\trhdr"), std::string::npos);
  EXPECT_NE(rtf.find("RecNo()\\cell"), std::string::npos);
  EXPECT_EQ(rtf.find("a \\{stone\\}"), std::string::npos);  // record 1 fails the condition
  EXPECT_NE(rtf.find("{2}\\cell"), std::string::npos);
  EXPECT_NE(rtf.find("{3}\\cell"), std::string::npos);
  EXPECT_EQ(rtf.substr(rtf.size() - 10), "\\pard\\par}");
  ASSERT_TRUE(list_records_rtf(*t, out, "", false));
  rtf = readFile("list.rtf");
  EXPECT_NE(rtf.find("a \\{stone\\}"), std::string::npos);
  std::string unrtf = test::commandOutput("command -v unrtf");
  if (unrtf.empty()) GTEST_SKIP() << "unrtf is not installed";
  std::string text = test::commandOutput("unrtf --text " + out + " 2>/dev/null");
  EXPECT_NE(text.find("a {stone}"), std::string::npos) << text;
  EXPECT_NE(text.find("back"), std::string::npos) << text;
}

TEST_F(DatabaseDialogs, SumAverageAndCountOfACondition) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  Turn sum;
  sum.edits = {{0, "N1 > 2"}, {1, "N1"}};
  Turn average = sum;
  Turn count;
  count.edits = {{0, "N1 > 2"}};
  Turn none;  // the default condition: empty
  host.forms = {sum, average, count, none};
  assist_sum(*t);
  assist_average(*t);
  assist_count(*t);
  assist_count(*t);
  ASSERT_EQ(host.shown.size(), 4u);
  EXPECT_EQ(host.shown[0].title, "Sum result");
  EXPECT_NE(message(0).find("8"), std::string::npos) << message(0);
  EXPECT_NE(message(1).find("4"), std::string::npos) << message(1);
  EXPECT_NE(message(2).find("2"), std::string::npos) << message(2);
  EXPECT_NE(message(3).find("0"), std::string::npos) << message(3);
}

TEST_F(DatabaseDialogs, AConditionThatIsNoExpressionIsRefused) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  Turn bad;
  bad.edits = {{0, "N1 >"}};
  Turn cancel;
  cancel.end = xb::ScriptedHost::FormEnd::Cancel;
  host.forms = {bad, cancel};
  assist_delete_for(*t);
  EXPECT_EQ(message(0), "Not a logical expression:\n  N1 >");
}

// Assist > Append from a chosen table appends its records; the chosen file
// goes to the file history. The dialog stopped at an undefined function
// before it asked anything.
TEST_F(DatabaseDialogs, AppendFromAChosenTableAppendsItsRecords) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  const std::string more = makeTable("more.dbf", "WORD,C,8:GLOSS,V,10:N1,N,5",
                                     {{xb::str("noga"), xb::str("foot"), xb::num(7)}});
  host.files = {more};
  host.forms = {Turn{}};
  append_from_dialog(*t, ViewSide{});
  EXPECT_TRUE(host.shown.empty()) << message(0);
  EXPECT_EQ(wordsOnDisk(path("words.dbf")), "kamen voda ruka noga ");
  const auto& history = shell::history_entries();
  EXPECT_NE(std::find(history.begin(), history.end(), more), history.end());
}

TEST_F(DatabaseDialogs, SortAnsweredNoLeavesTheTargetAsItWas) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  writeFile("sorted.dbf", "not touched");
  Turn sort;
  sort.edits = {{0, path("sorted.dbf")}, {1, "WORD"}};
  host.forms = {sort};
  host.answers = {xb::ID_NO};
  bool opened = false;
  assist_sort(*t, [&](const std::string&) { opened = true; }, {});
  EXPECT_EQ(message(0), "File " + path("sorted.dbf") + " exists, overwrite?");
  EXPECT_EQ(readFile("sorted.dbf"), "not touched");
  EXPECT_FALSE(opened);
  EXPECT_EQ(sort_index_path("/a/b.c/sorted.dbf"), "/a/b.c/sorted.ntx");
}

// A Sort onto a table that another program has open is refused: that
// program's edit made afterwards reaches the table.
TEST_F(DatabaseDialogs, SortOntoATableAnotherProgramHasOpenIsRefused) {
  std::string file = wordsTable();
  lxtest::OtherProgram other(file, [] {
    return eval("DBGOTO(1), RLOCK() .AND. FIELDPUT(1, 'edited') == 'edited'").asLogical() &&
           eval("DBCOMMIT(), DBUNLOCK(), .T.").asLogical();
  });
  ASSERT_TRUE(other.opened());
  auto t = db_table_open(file, false, 1, std::nullopt, false);
  ASSERT_NE(t, nullptr);
  answerSort(file, "WORD");
  bool opened = false;
  assist_sort(*t, [&](const std::string&) { opened = true; }, {});
  EXPECT_EQ(message(0), "File " + file + " exists, overwrite?");
  EXPECT_EQ(message(1),
            "Could not open " + file + " for exclusive access! Please check if the file is open in another application.");
  EXPECT_FALSE(opened);
  t->close_table(false);
  EXPECT_TRUE(other.finish());
  EXPECT_EQ(wordsOnDisk(file), "edited voda ruka ");
}

// After a Sort onto its own table the view drops the index it showed (made
// before the sort, it names the records by their old numbers) and shows
// the table in natural order, which is the sorted order.
TEST_F(DatabaseDialogs, AfterASortOntoItsOwnTableTheViewShowsTheSortedOrder) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  t->create_index(path("byn.ntx"), "N1");
  t->set_index(path("byn.ntx"));
  ASSERT_TRUE(t->index_name.has_value());
  answerSort(path("words.dbf"), "WORD");
  std::string opened;
  std::vector<std::string> indexesSet;
  ViewSide v;
  v.set_index = [&](const std::string& index) { indexesSet.push_back(index); };
  assist_sort(*t, [&](const std::string& sorted) { opened = sorted; }, v);
  EXPECT_EQ(opened, path("words.dbf"));
  EXPECT_FALSE(t->index_name.has_value());
  EXPECT_EQ(indexesSet, std::vector<std::string>{""});
  t->select_area();
  EXPECT_EQ(call("ORDFNAME").asString(), "");
  EXPECT_EQ(wordsOnDisk(path("words.dbf")), "kamen ruka voda ");
  t->go_top();
  EXPECT_EQ(t->rec_no(), 1);
}

// A Sort by a key that does not compile stops at that error: no sort runs
// on an index that was not made.
TEST_F(DatabaseDialogs, ASortByAKeyThatDoesNotCompileStopsAtItsError) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  answerSort(path("sorted3.dbf"), "NOSUCH+");
  bool opened = false;
  std::vector<std::string> statuses;
  ViewSide v;
  v.status = [&](const std::string& text) { statuses.push_back(text); };
  assist_sort(*t, [&](const std::string&) { opened = true; }, v);
  EXPECT_EQ(statuses, (std::vector<std::string>{"Indexing...", ""}));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(std::filesystem::exists(path("sorted3.dbf")));
  for (const auto& box : host.shown) EXPECT_EQ(box.text.find("Open error"), std::string::npos) << box.text;
}

// Refusals with a message where the command did nothing or failed
// record by record: a Sum and an Average of a text, a Go to condition that
// does not compile, a negative number of blanks to append, an Append from
// scope that is none. Each form stays
// open (the next turn cancels it) and nothing is done.
TEST_F(DatabaseDialogs, FormsRefuseWhatTheCommandCannotUse) {
  auto t = words();
  ASSERT_NE(t, nullptr);
  Turn cancel;
  cancel.end = xb::ScriptedHost::FormEnd::Cancel;
  struct Case {
    std::function<void()> run;
    Turn bad;
    std::string message;
  };
  auto turn = [](std::vector<std::pair<size_t, std::string>> edits) {
    Turn t;
    t.edits = std::move(edits);
    return t;
  };
  const Case cases[] = {
      {[&] { assist_sum(*t); }, turn({{1, "WORD"}}), "Not a numeric expression:\n  WORD"},
      {[&] { assist_average(*t); }, turn({{1, "WORD +"}}), "Not a numeric expression:\n  WORD +"},
      {[&] { goto_dialog(*t, {}); }, turn({{2, "x $ any("}}), "Not a logical expression:\n  x $ any("},
      {[&] { append_blank_dialog(*t, false); }, turn({{0, "-5"}}), "The number of blanks to append must be 1 or more."},
      {[&] {
         host.files = {path("words.dbf")};
         append_from_dialog(*t, {});
       },
       turn({{0, "NEXT 3"}}), "Not a scope (first-last, as 5-10, or ALL):\n  NEXT 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    host.shown.clear();
    host.forms = {c.bad, cancel};
    c.run();
    EXPECT_TRUE(host.forms.empty());
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(message(0), c.message);
  }
  EXPECT_EQ(t->record_count, 3);
}

}  // namespace
}  // namespace lexmere::dbwin
