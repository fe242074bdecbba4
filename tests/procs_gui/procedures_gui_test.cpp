// The Procedures menu on the display: a sample table in a frame, the
// command Procedures, CONVERT chosen in its list, the CSV converter in the
// converters' list, the CSV export form accepted with the keyboard
// (xdotool); the export opens in a new frame as UTF-8 text and Python's csv
// module reads every record. Screenshots of the three forms are kept in the
// build folder.
#include <glib/gstdio.h>

#include "gui_fixture.h"
#include "key_events.h"
#include "modules.h"
#include "run_while_looping.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/script_calls.h"
#include "ui/event_loop.h"

using namespace lexmere;

namespace {

using lxtest::onPath;
using lxtest::runWhileLooping;
using lxtest::findControl;
using lxtest::screenshot;

// The entry of a drop-down list chosen by its text.
bool choose(GtkWidget* list, const std::string& text) {
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(list));
  GtkTreeIter it;
  int i = 0;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it), ++i) {
    gchar* s = nullptr;
    gtk_tree_model_get(model, &it, 0, &s, -1);
    const bool match = s && text == s;
    g_free(s);
    if (match) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(list), i);
      return true;
    }
  }
  return false;
}

bool sameName(const std::string& a, const std::string& b) { return g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string fieldText(GtkWidget* field) {
  GtkWidget* entry = GTK_IS_ENTRY(field) ? field : gtk_bin_get_child(GTK_BIN(field));
  return gtk_entry_get_text(GTK_ENTRY(entry));
}

void setFieldText(GtkWidget* field, const std::string& text) {
  GtkWidget* entry = GTK_IS_ENTRY(field) ? field : gtk_bin_get_child(GTK_BIN(field));
  gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
}

// A table made with the system's driver: the structure, then the records'
// values in field order.
void makeTable(const std::string& path, const std::vector<xb::rdd::FieldSpec>& fields,
               const std::vector<std::vector<std::string>>& records) {
  ASSERT_TRUE(xb::rdd::createTable(path, fields, "LXMRDD", std::nullopt, ""));
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", path, "", false, false));
  xb::rdd::WorkArea* area = xb::rdd::AreaTable::global().currentArea();
  for (const auto& values : records) {
    ASSERT_TRUE(area->append(true));
    for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(area->putValue(int(i + 1), xb::str(values[i])));
  }
  xb::rdd::AreaTable::global().close(xb::rdd::AreaTable::global().current());
}

class ProceduresGui : public lxtest::GuiTest {
 protected:
  static void SetUpTestSuite() {
    GuiTest::SetUpTestSuite();
    // The system's own functions (the real table test among them).
    registerCoreModules();
  }
};

// Focuses the form's OK button and presses it with the Return key.
void acceptWithKeyboard(GtkWidget* form) {
  gtk_window_present(GTK_WINDOW(form));
  gtk_widget_grab_focus(findControl(form, 1));
  runWhileLooping({"xdotool", "search", "--sync", "--name",
                   std::string("^") + gtk_window_get_title(GTK_WINDOW(form)) + "$", "windowfocus", "--sync"});
  runWhileLooping({"xdotool", "key", "Return"});

}

TEST_F(ProceduresGui, CsvExportThroughTheProceduresMenu) {
  if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  if (!onPath("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string table = dir + "/words.dbf";
  ASSERT_TRUE(xb::rdd::createTable(table, {{"NAME", "C", 10, 0}, {"GLOSS", "V", 6, 0}}, "LXMRDD", std::nullopt, ""));
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", table, "", false, false));
  xb::rdd::WorkArea* area = xb::rdd::AreaTable::global().currentArea();
  const std::vector<std::pair<std::string, std::string>> records = {
      {"one", "a, b"}, {"two", "say \"hi\""}, {"three", "plain"}};
  for (const auto& [name, gloss] : records) {
    ASSERT_TRUE(area->append(true));
    ASSERT_TRUE(area->putValue(1, xb::str(name)));
    ASSERT_TRUE(area->putValue(2, xb::str(gloss)));
  }
  xb::rdd::AreaTable::global().close(xb::rdd::AreaTable::global().current());

  gui::LxFrame* frame = gui::frameOpenFile(nullptr, table, gui::MODE_BROWSE, 0, 0);
  ASSERT_NE(frame, nullptr);
  const std::string csv = dir + "/words.csv";
  answerDialogs({[&](GtkDialog* d) {
                   GtkWidget* w = GTK_WIDGET(d);
                   EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Procedures");
                   screenshot(w, "procedures_list");
                   EXPECT_TRUE(choose(findControl(w, 20), "CONVERT"));
                   acceptWithKeyboard(w);
                 },
                 [&](GtkDialog* d) {
                   GtkWidget* w = GTK_WIDGET(d);
                   EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Converting options");
                   EXPECT_TRUE(choose(findControl(w, 20), "Converting DBF files to CSV/TSV (delimited text) files"));
                   screenshot(w, "converting_options");
                   acceptWithKeyboard(w);
                 },
                 [&](GtkDialog* d) {
                   GtkWidget* w = GTK_WIDGET(d);
                   EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "CSV export");
                   EXPECT_TRUE(sameName(fieldText(findControl(w, 20)), table)) << fieldText(findControl(w, 20));
                   EXPECT_TRUE(sameName(fieldText(findControl(w, 22)), csv)) << fieldText(findControl(w, 22));
                   screenshot(w, "csv_export");
                   acceptWithKeyboard(w);
                 }});
  gui::frameCommand(*frame, 2342, 0, 0);

  pump();

  // A new frame shows the export as UTF-8 text.
  gui::LxFrame* shown = nullptr;
  for (auto& f : gui::frames::all())
    if (sameName(f->file, csv)) shown = f.get();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->textKind, 5);
  gtk_window_present(GTK_WINDOW(shown->widget()));
  // The frame becomes current when its focus arrives from the display,
  // which takes longer on a busy machine than one pass of the loop.
  auto current = gui::callScript("LXCURRENTFILE");
  for (gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
       g_get_monotonic_time() < until && !(current && current->isString() && sameName(current->asString(), csv));) {
    pump();
    g_usleep(10000);
    current = gui::callScript("LXCURRENTFILE");
  }
  ASSERT_TRUE(current && current->isString());
  EXPECT_TRUE(sameName(current->asString(), csv)) << current->asString();

  const std::string rows =
      runWhileLooping({"python3", "-c",
                       "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')): "
                       "print('|'.join(r))",
                       csv})
          .output;
  EXPECT_EQ(rows, "NAME|GLOSS\none|a, b\ntwo|say \"hi\"\nthree|plain\n");
}

// The SQLite export with "Remove Lexmere style tags" (on by default): a
// link leaves its text only, a note and its footnote number go whole.
TEST_F(ProceduresGui, SqliteExportWithoutTagsDropsLinksAndNotes) {
  if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  if (!onPath("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string table = dir + "/words.dbf";
  ASSERT_TRUE(xb::rdd::createTable(table, {{"NAME", "C", 10, 0}, {"NOTE", "V", 6, 0}}, "LXMRDD", std::nullopt, ""));
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", table, "", false, false));
  xb::rdd::WorkArea* area = xb::rdd::AreaTable::global().currentArea();
  const std::pair<const char*, const char*> records[] = {
      {"voda", "\\Bsee\\b \\X<wordlist>water\\x.\x1E" "1\x1F\r\n\\N1\\n The nasal of Lith. is a plain root."},
      {"kamen", "\\X1stone\\x and \\Xa<ruset>kamen\\x"}};
  for (const auto& [name, note] : records) {
    ASSERT_TRUE(area->append(true));
    ASSERT_TRUE(area->putValue(1, xb::str(name)));
    ASSERT_TRUE(area->putValue(2, xb::str(note)));
  }
  xb::rdd::AreaTable::global().close(xb::rdd::AreaTable::global().current());
  gui::LxFrame* frame = gui::frameOpenFile(nullptr, table, gui::MODE_BROWSE, 0, 0);
  ASSERT_NE(frame, nullptr);
  const std::string db = dir + "/words.db";
  answerDialogs({[&](GtkDialog* d) {
    GtkWidget* w = GTK_WIDGET(d);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Export to SQLite3 database");
    GtkWidget* target = findControl(w, 22);
    ASSERT_NE(target, nullptr);
    GtkWidget* entry = GTK_IS_ENTRY(target) ? target : gtk_bin_get_child(GTK_BIN(target));
    gtk_window_present(GTK_WINDOW(w));
    gtk_widget_grab_focus(entry);
    lxtest::pressKey(w, GDK_KEY_a, GDK_CONTROL_MASK);
    lxtest::typeKeys(w, db.c_str());
    EXPECT_EQ(fieldText(target), db);
    acceptWithKeyboard(w);
  }});
  gui::callScript("LXMPROC_EXPORT_SQLITE_UI");
  pump();
  const std::string rows =
      runWhileLooping({"python3", "-c",
                       "import sqlite3,sys\nfor r in sqlite3.connect(sys.argv[1]).execute("
                       "'SELECT NAME, NOTE FROM words'): print('|'.join(r))",
                       db})
          .output;
  EXPECT_EQ(rows, "voda|see water.\nkamen|stone and kamen\n");
}

// Every form built on the display and cancelled: nothing runs, no frame
// opens. (The forms of procedures still to come, and the ODBC form, which
// needs a driver, are left out.)
TEST_F(ProceduresGui, EveryFormOpensAndCancels) {
  const char* const functions[] = {
      "LXMPROC_SDFCOPY_UI",   "LXMPROC_DLMCOPY_UI",    "LXMPROC_DBFCOPY_UI",    "LXMPROC_EXPORT_SQL_UI",
      "LXMPROC_EXPORT_SQLITE_UI", "LXMPROC_CCREAD_UI", "LXMPROC_LEXIC_UI",      "LXMPROC_RTF_TO_LXM_DIRECT_UI",
      "LXMPROC_TEXT2DBF_UI",  "LXMPROC_SQLITE2DBF_UI", "LXMPROC_TOHTML_UI",     "CONVSTAND",
      "CONVGBIG5",            "LXMPROC_CHECK_VAR_UI",  "PROCEDURES",
      "CONVERT",
  };
  for (const char* function : functions) {
    SCOPED_TRACE(function);
    std::string title;
    answerDialogs({[&](GtkDialog* d) {
      title = gtk_window_get_title(GTK_WINDOW(d));
      gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    }});
    auto result = gui::callScript(function);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isNil() || (result->isLogical() && !result->asLogical()));
    EXPECT_FALSE(title.empty());
  }
  EXPECT_EQ(gui::frames::count(), 0u);
}

// REFERENCE from its form, with the marker the form proposes (0x10): over
// a field where no word carries it nothing is written and the user is told
// so; a word that carries it reaches the reference table (the form hands
// the marker on unchanged).
TEST_F(ProceduresGui, ReferenceWithTheProposedMarkerListsOnlyMarkedWords) {
  if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const std::string table = dir + "/slav.dbf", ref = dir + "/ref.dbf";
  makeTable(table, {{"RUS", "C", 20, 0}, {"MEANING", "C", 10, 0}},
            {{"kamen", "stone"}, {"voda", "water"}, {"dom", "house"}});
  auto runForm = [&] {
    answerDialogs({[&](GtkDialog* d) {
                     GtkWidget* w = GTK_WIDGET(d);
                     EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Reference");
                     setFieldText(findControl(w, 20), table);
                     setFieldText(findControl(w, 22), ref);
                     setFieldText(findControl(w, 24), "RUS");
                     setFieldText(findControl(w, 26), "MEANING");
                     acceptWithKeyboard(w);
                   },
                   lxtest::pressButton(GTK_RESPONSE_OK)});
    boxes.clear();
    return gui::callScript("LXMPROC_REFERENCE_UI");
  };
  auto result = runForm();
  ASSERT_TRUE(result && result->isLogical());
  EXPECT_FALSE(result->asLogical());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "No marked word was found!");
  EXPECT_FALSE(g_file_test(ref.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(gui::frames::count(), 0u);

  // One word marked: the reference table lists it alone.
  makeTable(dir + "/marked.dbf", {{"RUS", "C", 20, 0}, {"MEANING", "C", 10, 0}},
            {{"kamen", "stone"}, {"the \x10voda", "water"}});
  g_rename((dir + "/marked.dbf").c_str(), table.c_str());
  g_rename((dir + "/marked.var").c_str(), (dir + "/slav.var").c_str());
  answerDialogs({[&](GtkDialog* d) {
    GtkWidget* w = GTK_WIDGET(d);
    setFieldText(findControl(w, 20), table);
    setFieldText(findControl(w, 22), ref);
    setFieldText(findControl(w, 24), "RUS");
    setFieldText(findControl(w, 26), "MEANING");
    acceptWithKeyboard(w);
  }});
  boxes.clear();
  result = gui::callScript("LXMPROC_REFERENCE_UI");
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", ref, "REFCHECK", true, true));
  xb::rdd::WorkArea* area = xb::rdd::AreaTable::global().currentArea();
  ASSERT_EQ(area->recCount(), 1u);
  ASSERT_TRUE(area->goTo(1));
  EXPECT_EQ(area->getValue(1).asString().substr(0, 4), "voda");
  EXPECT_EQ(area->getValue(2).asString().substr(0, 5), "water");
  xb::rdd::AreaTable::global().close(xb::rdd::AreaTable::global().current());
}

// DECOMPOSE's form refuses a field name the table lacks and stays open with
// everything typed; the name corrected, the procedure runs.
TEST_F(ProceduresGui, DecomposeKeepsItsFormOpenAfterAWrongFieldName) {
  const std::string table = dir + "/words.dbf", target = dir + "/parts.dbf";
  makeTable(table, {{"WORD", "C", 10, 0}, {"GLOSS", "C", 20, 0}}, {{"kamen", "stone;rock"}});
  bool stayed = false;
  std::string keptTarget, keptDelimiter;
  answerDialogs({[&](GtkDialog* d) {
                   GtkWidget* w = GTK_WIDGET(d);
                   EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Decompose");
                   setFieldText(findControl(w, 20), table);
                   setFieldText(findControl(w, 22), target);
                   setFieldText(findControl(w, 24), "GLOS");
                   setFieldText(findControl(w, 26), ";");
                   gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
                   // The refusal's box was answered; the form is still there.
                   stayed = gtk_widget_get_visible(w);
                   if (!stayed) return;
                   keptTarget = fieldText(findControl(w, 22));
                   keptDelimiter = fieldText(findControl(w, 26));
                   setFieldText(findControl(w, 24), "GLOSS");
                   gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
                 },
                 lxtest::pressButton(GTK_RESPONSE_OK)});
  gui::callScript("LXMPROC_DECOMPOSE_UI");
  pump();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].second, "GLOS: Incorrect field name!");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(keptTarget, target);
  EXPECT_EQ(keptDelimiter, ";");
  ASSERT_TRUE(g_file_test(target.c_str(), G_FILE_TEST_EXISTS));
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", target, "PARTS", true, true));
  EXPECT_EQ(xb::rdd::AreaTable::global().currentArea()->recCount(), 2u);
  xb::rdd::AreaTable::global().close(xb::rdd::AreaTable::global().current());
}

}  // namespace

// A source table that does not exist is refused while the form is open
// (Return on OK): the user is told so and the form stays with what was
// typed, where it closed and the procedure said it afterwards. Given an
// existing table the same form goes on.
TEST_F(ProceduresGui, AMissingSourceTableKeepsTheFormOpen) {
  if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const std::string table = dir + "/words.dbf", missing = dir + "/nowords.dbf";
  makeTable(table, {{"WORD", "C", 10, 0}, {"GLOSS", "C", 20, 0}}, {{"kamen", "stone"}});
  struct Case {
    const char* function;
    const char* title;
    int fieldId;  // the source's field
  };
  for (const Case& k : {Case{"LXMPROC_REFERENCE_UI", "Reference", 20}, Case{"LXMPROC_RENUMBER_UI", "Renumber", 20},
                        Case{"LXMPROC_SUBSTITUTE_UI", "Substitute", 20}, Case{"LXMPROC_COMPOSE_UI", "COMPOSE", 20},
                        Case{"LXMPROC_DECOMPOSE_UI", "Decompose", 20}, Case{"LXMPROC_RECOVERY_UI", "Recover", 20},
                        Case{"MERGE", "Merge", 22}}) {
    SCOPED_TRACE(k.function);
    bool stayed = false;
    std::string kept;
    answerDialogs({[&](GtkDialog* d) {
      GtkWidget* w = GTK_WIDGET(d);
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), k.title);
      setFieldText(findControl(w, k.fieldId), missing);
      acceptWithKeyboard(w);
      stayed = gtk_widget_get_visible(w);
      if (stayed) kept = fieldText(findControl(w, k.fieldId));
      gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    }, lxtest::pressButton(GTK_RESPONSE_OK)});
    boxes.clear();
    gui::callScript(k.function);
    pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "File " + missing + " doesn't exist!");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, missing);
  }

  // The existing table passes the check: SUBSTITUTE goes on to its own
  // message about the field.
  answerDialogs({[&](GtkDialog* d) {
    GtkWidget* w = GTK_WIDGET(d);
    setFieldText(findControl(w, 20), table);
    setFieldText(findControl(w, 22), "NOFIELD");
    setFieldText(findControl(w, 24), ";");
    acceptWithKeyboard(w);
  }, lxtest::pressButton(GTK_RESPONSE_OK)});
  boxes.clear();
  gui::callScript("LXMPROC_SUBSTITUTE_UI");
  pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "NOFIELD: Incorrect field name!");
}
