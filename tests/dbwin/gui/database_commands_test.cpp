// Database commands in real frames: the structure editor applied on Exit
// (its owner frame replaced while it handles the message), records copied
// in one table and pasted with insertion into another through the system
// clipboard, Print a range opening its RTF, the order the frames show
// after a Sort onto the table itself, aliases applied on the Database
// info page and a field's alias changed through its rename dialog.
#include "dbwin/gui/database_commands.h"

#include <fstream>

#include "dbwin/gui/field_chooser.h"
#include "dbwin/gui/record_window.h"
#include "shell/cfg_dialog.h"
#include "shell/dialog_model.h"
#include "shell/gui/config_window.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/shell_wiring.h"
#include "shell/history.h"
#include "text/lxm_plain.h"

#include "database_frames_fixture.h"
#include "key_events.h"
#include "dbwin/structure_checks.h"
#include "dbwin/work_area_table.h"
#include "shell/cfg_slots.h"
#include "ui/clipboard.h"
#include "ui/keys.h"

namespace lexmere::dbwin::gui::test {
namespace {

using lexmere::gui::LxFrame;
using lexmere::gui::MODE_BROWSE;
using lexmere::gui::MODE_STRUCTURE;

class DatabaseCommands : public DatabaseFrames {
 protected:
  static LxFrame* frameOfMode(unsigned mode) {
    for (auto& f : lexmere::gui::frames::all())
      if (f->mode == mode) return f.get();
    return nullptr;
  }
  // "Change field name or alias" on the frame's current field: a key (with
  // its modifiers) and then the text typed into an item (0 the name, 1 the
  // alias), then OK.
  void renameField(LxFrame& f, int item, guint key, guint modifiers, const std::string& typed) {
    answerDialogs({[&](GtkDialog* d) {
      GtkWidget* field = lxtest::findControl(GTK_WIDGET(d), 2 * item + 20);
      ASSERT_NE(field, nullptr);
      gtk_widget_grab_focus(GTK_IS_SCROLLED_WINDOW(field) ? gtk_bin_get_child(GTK_BIN(field)) : field);
      lxtest::pressKey(GTK_WIDGET(d), key, modifiers);
      lxtest::typeKeys(GTK_WIDGET(d), typed.c_str());
      gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
    }});
    command(f, 2283);
  }
  std::string fileText(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(DatabaseCommands, AnEditedStructureIsAppliedOnExit) {
  std::string file = makeTable("words.dbf", "WORD,C,12:GLOSS,C,20", {{"'kamen'", "'stone'"}, {"'voda'", "'water'"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, lexmere::gui::ID_FILE_STRUCTURE);
  LxFrame* editor = frameOfMode(MODE_STRUCTURE);
  ASSERT_NE(editor, nullptr);
  DbTable* s = tableOf(*editor);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->field_list, (std::vector<int>{1, 6, 2, 3, 4}));
  lxtest::screenshot(editor->widget(), "structure_editor");
  s->select_area();
  s->go_to(2);
  s->current_record = 2;
  ASSERT_TRUE(structure_check_name(*s, "meaning"));
  ASSERT_TRUE(structure_check_length(*s, "30"));
  answerDialogs({lxtest::pressButton(xb::ID_YES)});
  command(*editor, lexmere::gui::ID_EXIT);
  pump();
  EXPECT_EQ(frameOfMode(MODE_STRUCTURE), nullptr);
  LxFrame* reopened = frameOfMode(MODE_BROWSE);
  ASSERT_NE(reopened, nullptr);
  DbTable* t = tableOf(*reopened);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->field_count(), 2);
  EXPECT_EQ(t->fields[1].name, "MEANING");
  EXPECT_EQ(t->fields[1].length, 30);
  EXPECT_FALSE(g_file_test((dir + "/words.struct").c_str(), G_FILE_TEST_EXISTS));
  eval("DBCLOSEALL()");
  if (haveDbfread()) EXPECT_EQ(fieldOnDisk(file, 2, "MEANING"), "water");
}

TEST_F(DatabaseCommands, AViewCommandEndsARunOfMovesAndTheLinksFollowTheMovedRecord) {
  shell::cfg_set(shell::CFG_DBREG_PATH, xb::Item::string(dir + "/"));
  std::string file = makeTable("moves.dbf", "WORD,C,10:NOTE,C,30",
                               {{"'w1'", "''"}, {"'w2'", "''"}, {"'w3'", "''"}, {"'w4'", "'\\X<0.1>w1\\x'"}});
  ASSERT_TRUE(eval("DBREG_ADD('" + file + "', 'moves', NIL, .T.)").asLogical());
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  auto note = [&] {
    std::string text = storedField(file, 4, 2);
    tableOf(*f)->select_area();
    return text;
  };
  for (int i = 0; i < 2; ++i) {
    ui::send(f->view, ui::kMsgKeyDown, ui::VK_DOWN, ui::kModCtrl);
    pump();
  }
  EXPECT_EQ(note(), "\\X<0.1>w1\\x");  // Ctrl is still held: the run goes on
  // Ctrl+Home is a command of the browse itself: the run ends; record 1
  // went to 3.
  ui::send(f->view, ui::kMsgKeyDown, ui::VK_HOME, ui::kModCtrl);
  pump();
  EXPECT_EQ(note(), "\\X<0.3>w1\\x");
}

TEST_F(DatabaseCommands, ANewTableIsNamedInTheFileDialogAndMadeWithEveryType) {
  std::string taken = makeTable("taken.dbf", "WORD,C,8", {{"'w'"}});
  LxFrame* f = open(taken, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  // A name already in use is refused and the dialog comes again.
  answerDialogs({lxtest::chooseFile(dir + "/taken"), lxtest::pressButton(xb::ID_OK),
                 lxtest::chooseFile(dir + "/fresh")});
  command(*f, 1026);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "The filename is incorrect or another file with this name already exists.");
  LxFrame* editor = frameOfMode(MODE_STRUCTURE);
  ASSERT_NE(editor, nullptr);
  DbTable* s = tableOf(*editor);
  ASSERT_NE(s, nullptr);
  struct Row {
    const char *name, *type, *length, *decimals;
  };
  const Row rows[] = {{"word", "C", "12", "0"}, {"amount", "N", "8", "2"}, {"born", "D", "", ""},
                      {"done", "L", "", ""},    {"gloss", "M", "", ""},     {"note", "V", "", ""},
                      {"count", "I", "4", ""}};
  long record = 0;
  for (const Row& r : rows) {
    s->select_area();
    if (++record > s->record_count) s->append_record();
    s->refresh_counts();
    s->go_to(record);
    s->current_record = record;
    ASSERT_TRUE(structure_check_name(*s, r.name)) << r.name;
    ASSERT_TRUE(structure_check_type(*s, r.type)) << r.name;
    if (*r.length) {
      ASSERT_TRUE(structure_check_length(*s, r.length)) << r.name;
    }
    if (*r.decimals) {
      ASSERT_TRUE(structure_check_decimals(*s, r.decimals)) << r.name;
    }
  }
  answerDialogs({lxtest::pressButton(xb::ID_YES)});
  command(*editor, lexmere::gui::ID_EXIT);
  pump();
  EXPECT_EQ(frameOfMode(MODE_STRUCTURE), nullptr);
  std::string fresh = dir + "/fresh.dbf";
  ASSERT_TRUE(g_file_test(fresh.c_str(), G_FILE_TEST_EXISTS));
  eval("DBCLOSEALL()");
  // Other readers see the memo's 4-byte block number and the variable
  // field's 6-byte heap reference as a character field.
  if (haveDbfread()) {
    EXPECT_EQ(lexmere::dbwin::test::commandOutput(
                  "/usr/bin/python3 -c \"import dbfread; print(' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, "
                  "f.decimal_count) for f in dbfread.DBF('" + fresh + "', load=False).fields))\""),
              "WORD:C:12:0 AMOUNT:N:8:2 BORN:D:8:0 DONE:L:1:0 GLOSS:M:4:0 NOTE:C:6:0 COUNT:I:4:0");
  }
  if (std::system("command -v ogrinfo >/dev/null 2>&1") == 0) {
    std::string info = lexmere::dbwin::test::commandOutput("ogrinfo -so '" + fresh + "' fresh 2>/dev/null");
    EXPECT_NE(info.find("WORD: String (12.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("AMOUNT: Real (8.2)"), std::string::npos) << info;
  }
}

TEST_F(DatabaseCommands, TwoCopiedRecordsArePastedIntoAnotherTable) {
  std::string from = makeTable("from.dbf", "WORD,C,12:GLOSS,C,20", {{"'kamen'", "'stone'"}, {"'voda'", "'water'"}});
  std::string to = makeTable("to.dbf", "WORD,C,12:NOTE,V,10", {{"'nebo'", "'sky'"}});
  LxFrame* a = open(from, MODE_BROWSE);
  ASSERT_NE(a, nullptr);
  DbTable* ta = tableOf(*a);
  ta->select_first = 1;
  ta->select_last = 2;
  command(*a, 2262);
  auto rtf = ui::clipboardGetRichText();
  ASSERT_TRUE(rtf.has_value());
  EXPECT_EQ(rtf->rfind("{\\rtf", 0), 0u);
  // Programs that take plain text only get the records, one a line.
  gchar* plain = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(plain, nullptr);
  const std::string text = plain;
  g_free(plain);
  EXPECT_EQ(text.find("WORD voda"), text.find('\n') + 1) << text;
  EXPECT_NE(text.find("GLOSS stone"), std::string::npos) << text;
  LxFrame* b = open(to, MODE_BROWSE);
  ASSERT_NE(b, nullptr);
  command(*b, 2264);
  DbTable* tb = tableOf(*b);
  tb->refresh_counts();
  EXPECT_EQ(tb->record_count, 3);
  eval("DBCLOSEALL()");
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(fieldOnDisk(to, 1, "WORD"), "kamen");
  EXPECT_EQ(fieldOnDisk(to, 2, "WORD"), "voda");
  EXPECT_EQ(fieldOnDisk(to, 3, "WORD"), "nebo");
}

// Plain text (UTF-8, as every program offers it) pastes as cells, its
// Cyrillic read as UTF-8 (by the text layer's reader, as in the program).
TEST_F(DatabaseCommands, TabSeparatedTextPastesAsCells) {
  ui::setPlainToMarkup(text::lxm_from_plain_utf8);
  std::string to = makeTable("to.dbf", "WORD,C,40:GLOSS,C,20", {{"'nebo'", "'sky'"}});
  LxFrame* b = open(to, MODE_BROWSE);
  ASSERT_NE(b, nullptr);
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(cb, "рука\thand\nnoga\tfoot\n", -1);
  pump();
  command(*b, 2264);
  DbTable* tb = tableOf(*b);
  tb->refresh_counts();
  EXPECT_EQ(tb->record_count, 3);
  eval("DBCLOSEALL()");
  ui::setPlainToMarkup(nullptr);
  EXPECT_EQ(storedField(to, 1, 1), eval("UTF8_TO_LXM('рука')").asString());
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(fieldOnDisk(to, 2, "GLOSS"), "foot");
}

// Append from: the records come, the file goes to the file history and
// shows in the File menu at once, and no error box comes up on the way.
TEST_F(DatabaseCommands, AppendFromPutsTheFileInTheHistory) {
  lexmere::gui::connectShell();
  std::string to = makeTable("to.dbf", "WORD,C,12", {{"'nebo'"}});
  std::string from = makeTable("from.dbf", "WORD,C,12", {{"'ruka'"}, {"'noga'"}});
  LxFrame* f = open(to, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  answerDialogs({lxtest::chooseFile(from), [](GtkDialog* d) {
                   gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), xb::ID_OK)));
                 }});
  command(*f, 2330);
  EXPECT_TRUE(boxes.empty()) << boxes[0].second;
  DbTable* t = tableOf(*f);
  t->refresh_counts();
  EXPECT_EQ(t->record_count, 3);
  const auto& history = shell::history_entries();
  EXPECT_NE(std::find(history.begin(), history.end(), from), history.end());
  GList* items = gtk_container_get_children(GTK_CONTAINER(f->menu().popup(lexmere::gui::MENU_FILE)));
  std::vector<std::string> recent;
  for (GList* i = g_list_nth(items, lexmere::gui::kFileHistoryPosition); i; i = i->next)
    recent.push_back(lexmere::gui::MenuBar::itemText(GTK_WIDGET(i->data)));
  g_list_free(items);
  const std::string label = " from.dbf in " + dir + "/";
  EXPECT_NE(std::find_if(recent.begin(), recent.end(), [&](const std::string& c) { return c.ends_with(label); }),
            recent.end())
      << "the File menu does not list the appended file";
}

TEST_F(DatabaseCommands, TheFieldChooserSetsTheVisibleFieldsAndRefusesNone) {
  std::string file = makeTable("words.dbf", "WORD,C,12:GLOSS,C,20:N1,N,5", {{"'kamen'", "'stone'", "1"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  GtkTreeView* view = nullptr;
  setFieldChooserObserver([&](GtkDialog*, GtkTreeView* v) { view = v; });
  auto tick = [&](std::vector<bool> on) {
    return [&view, on](GtkDialog* d) {
      GtkTreeModel* m = gtk_tree_view_get_model(view);
      GtkTreeIter it;
      size_t i = 0;
      for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok && i < on.size();
           ok = gtk_tree_model_iter_next(m, &it), ++i)
        gtk_list_store_set(GTK_LIST_STORE(m), &it, 4, gboolean(on[i]), -1);
      lxtest::screenshot(GTK_WIDGET(d), "field_chooser");
      gtk_dialog_response(d, GTK_RESPONSE_OK);
    };
  };
  // Nothing ticked: refused, then GLOSS alone.
  answerDialogs({tick({false, false, false}), lxtest::pressButton(xb::ID_OK), tick({false, true, false})});
  command(*f, 2281);
  setFieldChooserObserver({});
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].second, "Select a field to display");
  DbTable* t = tableOf(*f);
  EXPECT_EQ(t->field_list, (std::vector<int>{2}));
  t->select_area();
  EXPECT_EQ(t->inf_read("field_list"), "GLOSS");
}

// Alt+O in the field chooser presses "Show/Hide all n_otes": the notes
// field's tick goes off, the others stay.
TEST_F(DatabaseCommands, AltOInTheFieldChooserShowsOrHidesTheNotes) {
  std::string file = makeTable("words.dbf", "WORD,C,12:WORD_NOTES,V,10", {{"'kamen'", "'a note'"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  GtkTreeView* view = nullptr;
  setFieldChooserObserver([&](GtkDialog*, GtkTreeView* v) { view = v; });
  std::vector<bool> ticks;
  answerDialogs({[&](GtkDialog* d) {
    for (int i = 0; i < 5; ++i) pump();  // mapped, its access keys in force
    lxtest::pressKey(GTK_WIDGET(d), GDK_KEY_o, GDK_MOD1_MASK);
    // A button pressed by its access key is clicked once its press shows.
    for (int i = 0; i < 20; ++i) {
      g_usleep(25000);
      pump();
    }
    GtkTreeModel* m = gtk_tree_view_get_model(view);
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gboolean on = FALSE;
      gtk_tree_model_get(m, &it, 4, &on, -1);
      ticks.push_back(on);
    }
    if (gtk_widget_get_visible(GTK_WIDGET(d))) gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
  }});
  command(*f, 2281);
  setFieldChooserObserver({});
  EXPECT_EQ(ticks, (std::vector<bool>{true, false}));
}

TEST_F(DatabaseCommands, PrintOptionsThenThePrintDialogWriteTheLayoutPrint) {
  std::string file = makeTable("words.dbf", "WORD,C,12:GLOSS,C,20", {{"'kamen'", "'stone'"}, {"'voda'", "'water'"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, lexmere::gui::ID_PRINT);
  LxFrame* options = frameOfMode(lexmere::gui::MODE_PRINT_OPTIONS);
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(g_str_has_suffix(options->file.c_str(), "words.prt"));
  DbTable* layout = tableOf(*options);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->field_list.front(), 5);
  // Exit: the database's frame asks for the page options and prints.
  answerDialogs({[](GtkDialog* d) {
    GtkWidget* ok = lxtest::findControl(GTK_WIDGET(d), shell::kIdOk);
    ASSERT_NE(ok, nullptr);
    gtk_button_clicked(GTK_BUTTON(ok));
  }});
  command(*options, lexmere::gui::ID_EXIT);
  pump();
  EXPECT_EQ(frameOfMode(lexmere::gui::MODE_PRINT_OPTIONS), nullptr);
  std::string rtf = dir + "/words.rtf";
  ASSERT_TRUE(g_file_test(rtf.c_str(), G_FILE_TEST_EXISTS));
  gchar* text = nullptr;
  g_file_get_contents(rtf.c_str(), &text, nullptr, nullptr);
  std::string content = text ? text : "";
  g_free(text);
  EXPECT_EQ(content.rfind("{\\rtf", 0), 0u);
  EXPECT_NE(content.find("kamen"), std::string::npos);
}

// Print writes the table's name with ".rtf": a file already there (an
// earlier List output) is replaced only when the user says so.
TEST_F(DatabaseCommands, PrintAsksBeforeReplacingTheTablesRtf) {
  std::string file = makeTable("words.dbf", "WORD,C,12:GLOSS,C,20", {{"'kamen'", "'stone'"}});
  const std::string rtf = dir + "/words.rtf";
  ASSERT_TRUE(g_file_set_contents(rtf.c_str(), "the List output", -1, nullptr));
  auto readRtf = [&] {
    gchar* text = nullptr;
    g_file_get_contents(rtf.c_str(), &text, nullptr, nullptr);
    std::string content = text ? text : "";
    g_free(text);
    return content;
  };
  auto printAnswering = [&](int answer) {
    LxFrame* f = frameOfMode(MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    command(*f, lexmere::gui::ID_PRINT);
    LxFrame* options = frameOfMode(lexmere::gui::MODE_PRINT_OPTIONS);
    ASSERT_NE(options, nullptr);
    answerDialogs({[](GtkDialog* d) { gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), shell::kIdOk))); },
                   lxtest::pressButton(answer)});
    boxes.clear();
    command(*options, lexmere::gui::ID_EXIT);
    pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "File " + rtf + " exists, overwrite?");
  };
  ASSERT_NE(open(file, MODE_BROWSE), nullptr);
  printAnswering(xb::ID_NO);
  EXPECT_EQ(readRtf(), "the List output");
  printAnswering(xb::ID_YES);
  EXPECT_EQ(readRtf().rfind("{\\rtf", 0), 0u);
  EXPECT_NE(readRtf().find("kamen"), std::string::npos);
}

// The dialog over the table's .inf; its first page shows the .inf as the
// program's text, a field's alias (marked-up text) as the views show it.
TEST_F(DatabaseCommands, FileConfigurationEditsTheTablesInf) {
  std::string file = makeTable("words.dbf", "WORD,C,12", {{"'kamen'"}});
  eval("LXUSE('" + file + "', '', 1)");
  eval("LXFIELDSETALIAS('WORD', UTF8_TO_LXM('Камень'))");
  eval("LXUSE()");
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  GtkWidget* w = db_info_dialog(*f, 2);
  ASSERT_NE(w, nullptr);
  shell::CfgDialog* m = lexmere::gui::cfgDialogModel(w);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->pages().size(), 3u);
  EXPECT_EQ(m->pages()[1].title, "Database info");
  EXPECT_EQ(m->pages()[2].title, "Lookup databases");
  EXPECT_NE(m->infPath().find("words.inf"), std::string::npos);
  GtkWidget* content = lexmere::gui::cfgDialogWidget(w, m->controlByKey("_CONTENT")->id);
  ASSERT_TRUE(content && GTK_IS_TEXT_VIEW(content));
  GtkTextIter from, to;
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(content));
  gtk_text_buffer_get_bounds(b, &from, &to);
  gchar* shown = gtk_text_buffer_get_text(b, &from, &to, FALSE);
  EXPECT_NE(std::string(shown).find("field_alias[WORD] = Камень\n"), std::string::npos) << shown;
  g_free(shown);
  pump();
  lxtest::screenshot(w, "file_configuration");
  gtk_widget_destroy(w);
  pump();
}

// After a Sort onto the table itself, the frame that sorted shows it again
// (no second frame opens on it) in natural order, the sorted order: the
// index that frame showed and the table's default index were made before
// the sort and name the records by their old numbers.
TEST_F(DatabaseCommands, AfterASortOntoItsOwnTableTheFramesShowTheSortedOrder) {
  std::string file =
      makeTable("words.dbf", "WORD,C,12:NUM,N,3", {{"'voda'", "1"}, {"'kamen'", "3"}, {"'ruka'", "2"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  const std::string byNumber = dir + "/bynum.ntx";
  db_view_set_index(*f, byNumber, false, 2);
  ASSERT_NE(f->title().find("[Index: "), std::string::npos) << f->title();
  eval("INFWRITE('', 'Index', '" + byNumber + "')");
  auto typeInto = [](GtkWidget* control, const std::string& text) {
    if (GTK_IS_BIN(control) && GTK_IS_ENTRY(gtk_bin_get_child(GTK_BIN(control))))
      control = gtk_bin_get_child(GTK_BIN(control));
    if (GTK_IS_ENTRY(control))
      gtk_entry_set_text(GTK_ENTRY(control), text.c_str());
    else if (GTK_IS_TEXT_VIEW(control))
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(control)), text.c_str(), -1);
  };
  answerDialogs({[&](GtkDialog* d) {
                   typeInto(lxtest::findControl(GTK_WIDGET(d), 20), file);
                   typeInto(lxtest::findControl(GTK_WIDGET(d), 22), "WORD");
                   gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
                 },
                 lxtest::pressButton(xb::ID_YES)});
  command(*f, 2346);
  size_t frames = 0;
  for (auto& frame : lexmere::gui::frames::all()) {
    DbTable* t = frame->isDatabase() ? tableOf(*frame) : nullptr;
    if (!t) continue;
    ++frames;
    SCOPED_TRACE(frame->title());
    EXPECT_FALSE(t->index_name.has_value());
    EXPECT_EQ(frame->title().find("[Index: "), std::string::npos);
    t->select_area();
    EXPECT_EQ(eval("ORDFNAME()").asString(), "");
    t->go_top();
    EXPECT_EQ(eval("TRIM(WORD)").asString(), "kamen");
  }
  EXPECT_EQ(frames, 1u) << "the sorted table shows in the frame that sorted it";
}

// A Sort onto a filtered table: its frame shows the sorted table from the
// first record the filter passes, and no other frame opens.
TEST_F(DatabaseCommands, AfterASortOntoAFilteredTableItsFrameStartsAtTheFirstRecordTheFilterPasses) {
  std::string file = makeTable("words.dbf", "WORD,C,12",
                               {{"'ol'"}, {"'med'"}, {"'zhuk'"}, {"'emu'"}, {"'dom'"}, {"'led'"}, {"'abba'"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  DbTable* t = tableOf(*f);
  t->set_filter("'e' $ WORD");
  ui::send(f->view, ui::kMsgAppTableChanged, 0, 0);
  pump();
  answerDialogs({[&](GtkDialog* d) {
                   gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(lxtest::findControl(GTK_WIDGET(d), 20)))),
                                      file.c_str());
                   gtk_entry_set_text(GTK_ENTRY(lxtest::findControl(GTK_WIDGET(d), 22)), "WORD");
                   gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
                 },
                 lxtest::pressButton(xb::ID_YES)});
  command(*f, 2346);
  EXPECT_EQ(lexmere::gui::frames::count(), 1u);
  t->select_area();
  EXPECT_EQ(t->current_record, 3) << "abba, dom, emu, led, med, ol, zhuk: emu is the first with an e";
  EXPECT_EQ(eval("TRIM(WORD)").asString(), "emu");
  EXPECT_NE(f->title().find("[Filter: "), std::string::npos) << f->title();
}

// Aliases typed on the "Database info" page show at once after Apply, in
// the grid's header (a frozen column's too) and in another frame's record
// view of the table, and the .inf keeps them as marked-up text.
TEST_F(DatabaseCommands, AppliedAliasesShowAtOnceAndAreStoredMarkedUp) {
  std::string file = makeTable("words.dbf", "ENG,C,12:GLOSS,C,20", {{"'water'", "'voda'"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, 2280);  // Freeze field: ENG
  LxFrame* other = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(other, nullptr);
  GtkWidget* w = db_info_dialog(*f, 1);
  ASSERT_NE(w, nullptr);
  shell::CfgDialog* m = lexmere::gui::cfgDialogModel(w);
  ASSERT_NE(m, nullptr);
  auto widget = [&](shell::CfgControl* c) { return c ? lexmere::gui::cfgDialogWidget(w, c->id) : nullptr; };
  auto type = [&](const std::string& key, const std::string& text) {
    GtkWidget* entry = widget(m->controlByKey(key));
    ASSERT_TRUE(entry && GTK_IS_ENTRY(entry)) << key;
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  };
  const std::pair<const char*, const char*> aliases[] = {{"ENG", "Английский"}, {"GLOSS", "Gloss"}};
  for (size_t i = 0; i < 2; ++i) {
    GtkWidget* add = nullptr;
    for (shell::CfgControl& c : m->pages()[1].controls)
      for (shell::CfgControl& k : c.children)
        if (k.text == "A&dd an alias") add = widget(&k);
    ASSERT_NE(add, nullptr);
    gtk_button_clicked(GTK_BUTTON(add));
    pump();
    const std::string entry = "field_alias[" + std::to_string(i + 1) + "]";
    type(entry + "[1]", aliases[i].first);
    type(entry + "[2]", aliases[i].second);
  }
  gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, shell::kCfgApplyId)));
  pump();

  auto* b = dynamic_cast<BrowseWindow*>(f->view.lock().get());
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->grid().frozen.columns.size(), 1u);
  ASSERT_EQ(b->grid().scrolling.columns.size(), 1u);
  EXPECT_EQ(b->grid().frozen.columns[0].title, "Английский");
  EXPECT_EQ(b->grid().scrolling.columns[0].title, "Gloss");
  auto* r = dynamic_cast<RecordWindow*>(other->view.lock().get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->rowTitle(0), "Английский");
  EXPECT_EQ(r->rowTitle(1), "Gloss");
  std::ifstream in(dir + "/words.inf", std::ios::binary);
  std::string inf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(inf.find("field_alias[ENG] = " + eval("UTF8_TO_LXM('Английский')").asString() + "\r\n"),
            std::string::npos)
      << inf;
  EXPECT_NE(inf.find("field_alias[GLOSS] = Gloss\r\n"), std::string::npos) << inf;
  gtk_widget_destroy(w);
  pump();
}

// "Change field name or alias" on a field with an alias in two alias sets
// keeps the alias of every set but the one the user changed: a letter typed
// at the end of the alias (set 2's part), or OK alone whichever set is
// active (0: the names are shown).
TEST_F(DatabaseCommands, ChangingAFieldsAliasKeepsTheOtherAliasSets) {
  struct Case {
    const char* set;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"2", "s", "\\1:Word\\2:Slovos"},
      {"1", "", "\\1:Word\\2:Slovo"},
      {"0", "", "\\1:Word\\2:Slovo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    std::string file = makeTable("words.dbf", "WORD,C,12:GLOSS,C,20", {{"'voda'", "'water'"}});
    eval("LXUSE('" + file + "', '', 1), INFWRITE('', 'field_alias[WORD]', '\\1:Word\\2:Slovo'), INFWRITE('', 'AliasSet', '" +
         c.set + "'), LXUSE()");
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    renameField(*f, 1, GDK_KEY_End, GDK_CONTROL_MASK, c.typed);
    const std::string inf = fileText("words.inf");
    EXPECT_NE(inf.find(std::string("field_alias[WORD] = ") + c.stored + "\r\n"), std::string::npos) << inf;
    f->destroy();
    pump();
  }
}

// A field renamed in the same dialog keeps the alias it had, and a field
// without one gets none: the grid's header shows the new name, not the old
// one as an alias.
TEST_F(DatabaseCommands, ARenamedFieldKeepsTheAliasItHad) {
  struct Case {
    const char* alias;
    const char* title;
  } cases[] = {{"", "LEMMA"}, {"\\1:Word\\2:Slovo", "Word"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    // A table for each case: the program may still hold the one before.
    const std::string name = "words" + std::to_string(&c - cases);
    std::string file = makeTable(name + ".dbf", "WORD,C,12:GLOSS,C,20", {{"'voda'", "'water'"}});
    eval("LXUSE('" + file + "', '', 1), INFWRITE('', 'field_alias[WORD]', '" + c.alias + "'), LXUSE()");
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    renameField(*f, 0, GDK_KEY_a, GDK_CONTROL_MASK, "lemma");
    EXPECT_EQ(eval("LXUSE('" + file + "', '', 11), (11)->(FIELDNAME(1))").asString(), "LEMMA");
    eval("(11)->(DBCLOSEAREA())");
    const std::string inf = fileText(name + ".inf");
    if (*c.alias)
      EXPECT_NE(inf.find(std::string("field_alias[LEMMA] = ") + c.alias + "\r\n"), std::string::npos) << inf;
    else
      EXPECT_EQ(inf.find("field_alias"), std::string::npos) << inf;
    auto* b = dynamic_cast<BrowseWindow*>(f->view.lock().get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->grid().scrolling.columns[0].title, c.title);
    f->destroy();
    pump();
  }
}

// A name or alias changed through "Change field name or alias" in one view
// shows at once in every other view of the table, as after the Database
// info page.
TEST_F(DatabaseCommands, ARenamedFieldShowsInEveryViewOfTheTable) {
  struct Case {
    int item;  // 0 the name, 1 the alias
    const char* typed;
    const char* title;
  } cases[] = {{0, "lemma", "LEMMA"}, {1, "Lemma", "Lemma"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string file = makeTable("words.dbf", "WORD,C,12:GLOSS,C,20", {{"'voda'", "'water'"}});
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    LxFrame* other = open(file, lexmere::gui::MODE_RECORD);
    ASSERT_NE(other, nullptr);
    renameField(*f, c.item, GDK_KEY_a, GDK_CONTROL_MASK, c.typed);
    auto* r = dynamic_cast<RecordWindow*>(other->view.lock().get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rowTitle(0), c.title);
    EXPECT_EQ(tableOf(*other)->fields[0].name, c.item == 0 ? "LEMMA" : "WORD");
    other->destroy();
    f->destroy();
    pump();
  }
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
