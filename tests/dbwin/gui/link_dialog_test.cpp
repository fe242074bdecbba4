// The Link dialog over a rich-text control: a global entry with a record
// number around the selected word, a dialog opened again on that link
// shows its entry, and Cancel changes nothing.
#include "dbwin/gui/link_dialog.h"

#include "dbwin/gui/record_window.h"

#include "database_frames_fixture.h"
#include "run_while_looping.h"

namespace lexmere::dbwin::gui::test {
namespace {

using lexmere::textgui::RichEdit;

// The dialog's widgets of a kind, in the order they were packed.
void collect(GtkWidget* w, GType type, std::vector<GtkWidget*>& out) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) out.push_back(w);
  if (GTK_IS_CONTAINER(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* c = children; c; c = c->next) collect(GTK_WIDGET(c->data), type, out);
    g_list_free(children);
  }
}

class LinkDialog : public DatabaseFrames {
 protected:
  void SetUp() override {
    DatabaseFrames::SetUp();
    if (IsSkipped()) return;
    std::vector<xb::Item> rows;
    for (const char* t : {"/data/roots.dbf", "/data/stems.dbf"})
      rows.push_back(xb::Item::array({xb::Item::string(t), xb::Item::string("WORD")}));
    shell::cfg_set(shell::CFG_LOOKUP, xb::Item::array(rows));
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    control = RichEdit::create(0, 0, false);
    gtk_container_add(GTK_CONTAINER(window), control->widget());
    gtk_widget_show_all(window);
    control->setMarkup("the root here");
  }
  void TearDown() override {
    if (control) control->destroy();
    if (window) gtk_widget_destroy(window);
    DatabaseFrames::TearDown();
  }
  // Fills the dialog: the global box's text and the record number.
  static std::function<void(GtkDialog*)> fill(std::string global, std::string record, std::string* shown = nullptr) {
    return [global, record, shown](GtkDialog* d) {
      std::vector<GtkWidget*> combos, entries;
      collect(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX_TEXT, combos);
      ASSERT_FALSE(combos.empty());
      GtkEntry* g = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combos[0])));
      if (shown) *shown = gtk_entry_get_text(g);
      gtk_entry_set_text(g, global.c_str());
      collect(GTK_WIDGET(d), GTK_TYPE_ENTRY, entries);
      gtk_entry_set_text(GTK_ENTRY(entries.back()), record.c_str());
      lxtest::screenshot(GTK_WIDGET(d), "link_dialog");
      gtk_dialog_response(d, GTK_RESPONSE_OK);
    };
  }
  GtkWidget* window = nullptr;
  std::shared_ptr<RichEdit> control;
};

TEST_F(LinkDialog, AGlobalEntryAndRecordAroundTheSelection) {
  answerDialogs({fill("[2] WORD in /data/stems.dbf", "17")});
  link_dialog(*control, false, "", 4, 8, 0);
  pump();
  EXPECT_EQ(control->markup(), "the \\XB<17>root\\x here");
  // Opened again on the link: its entry is shown; Cancel keeps it.
  std::string shown;
  answerDialogs({[&](GtkDialog* d) {
    std::vector<GtkWidget*> combos;
    collect(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX_TEXT, combos);
    shown = gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combos[0]))));
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
  }});
  link_dialog(*control, true, "B<17>root\\x", 4, 8, 0);
  pump();
  EXPECT_EQ(shown, "[2] WORD in /data/stems.dbf");
  EXPECT_EQ(control->markup(), "the \\XB<17>root\\x here");
}

TEST_F(LinkDialog, ALetterBeyondTheListIsABrokenLink) {
  std::string shown;
  answerDialogs({[&](GtkDialog* d) {
    std::vector<GtkWidget*> combos;
    collect(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX_TEXT, combos);
    shown = gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combos[0]))));
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
  }});
  control->setMarkup("\\XQroot\\x");
  link_dialog(*control, true, "Qroot\\x", 0, 4, 0);
  EXPECT_EQ(shown, "Broken link");
}

TEST_F(LinkDialog, AnAppliedListEditorRefillsTheLists) {
  int entries = 0;
  answerDialogs({[&](GtkDialog* d) {
    std::vector<xb::Item> rows;
    for (const char* t : {"/data/a.dbf", "/data/b.dbf", "/data/c.dbf"})
      rows.push_back(xb::Item::array({xb::Item::string(t), xb::Item::string("WORD")}));
    shell::cfg_set(shell::CFG_LOOKUP, xb::Item::array(rows));
    ui::send(ui::Window::fromWidget(GTK_WIDGET(d)), ui::appMessage(1), 0, 0);
    std::vector<GtkWidget*> combos;
    collect(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX_TEXT, combos);
    entries = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(combos[0])), nullptr);
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
  }});
  link_dialog(*control, false, "", 4, 8, 0);
  EXPECT_EQ(entries, 3);
  EXPECT_EQ(control->markup(), "the root here");
}

// The windows the dialog opens work while it is up. The browse of "Choose
// a record from the database..." (at its last record) takes real keys, Up
// and then Esc (its Exit), and the record chosen there comes back into the
// dialog's record box; the list editor closes with Esc.
TEST_F(LinkDialog, TheChoosersBrowseTakesKeysWhileTheDialogIsUp) {
  if (!lxtest::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::string table = makeTable("roots.dbf", "WORD,C,10", {{"'voda'"}, {"'kamen'"}, {"'ruka'"}});
  // Another frame stays: the chooser's Exit is not the program's last.
  ASSERT_NE(open(makeTable("text.dbf", "WORD,C,10", {{"'w'"}}), lexmere::gui::MODE_BROWSE), nullptr);
  shell::cfg_set(shell::CFG_LOOKUP, xb::Item::array({xb::Item::array({xb::Item::string(table), xb::Item::string("WORD")})}));
  std::string chosen = "(no dialog)";
  bool editorClosed = false;
  answerDialogs({[&](GtkDialog* d) {
    std::vector<GtkWidget*> combos, entries, buttons;
    collect(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX_TEXT, combos);
    collect(GTK_WIDGET(d), GTK_TYPE_ENTRY, entries);
    collect(GTK_WIDGET(d), GTK_TYPE_BUTTON, buttons);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combos[0]), 0);
    for (GtkWidget* b : buttons)
      if (GTK_IS_BUTTON(b) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), "_Choose a record from the database...") == 0)
        gtk_button_clicked(GTK_BUTTON(b));
    pump();
    lxtest::xdotool({"search", "--sync", "--name", "^roots\\.dbf", "windowfocus", "--sync"});
    lxtest::xdotool({"key", "--delay", "200", "Up", "Escape"});
    for (int i = 0; i < 20 && std::string(gtk_entry_get_text(GTK_ENTRY(entries.back()))).empty(); ++i) {
      g_usleep(50000);
      pump();
    }
    chosen = gtk_entry_get_text(GTK_ENTRY(entries.back()));
    // The list editor takes its keys too: Esc closes it.
    GList* before = gtk_window_list_toplevels();
    for (GtkWidget* b : buttons)
      if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), "_Edit list of global reference databases...") == 0)
        gtk_button_clicked(GTK_BUTTON(b));
    pump();
    GList* after = gtk_window_list_toplevels();
    GtkWidget* editor = nullptr;
    for (GList* l = after; l; l = l->next)
      if (!g_list_find(before, l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) editor = GTK_WIDGET(l->data);
    g_list_free(before);
    g_list_free(after);
    ASSERT_NE(editor, nullptr);
    g_object_add_weak_pointer(G_OBJECT(editor), reinterpret_cast<gpointer*>(&editor));
    lxtest::xdotool({"search", "--sync", "--name", std::string("^") + gtk_window_get_title(GTK_WINDOW(editor)) + "$",
                     "windowfocus", "--sync"});
    lxtest::xdotool({"key", "Escape"});
    for (int i = 0; i < 20 && editor; ++i) {
      g_usleep(50000);
      pump();
    }
    editorClosed = editor == nullptr;
    if (editor) g_object_remove_weak_pointer(G_OBJECT(editor), reinterpret_cast<gpointer*>(&editor));
    gtk_dialog_response(d, GTK_RESPONSE_OK);
  }});
  link_dialog(*control, false, "", 4, 8, 0);
  pump();
  EXPECT_TRUE(editorClosed) << "the list editor took no keys";
  EXPECT_EQ(chosen, "2");
  EXPECT_EQ(control->markup(), "the \\XA<2>root\\x here");
}

// A field editor's chooser takes a path typed into the Local box as it takes
// one chosen from its list: the table opens for browsing; a typed path
// that names no table gets a message and opens nothing.
TEST_F(LinkDialog, TheChooserTakesAPathTypedIntoTheLocalBox) {
  std::string table = makeTable("stems.dbf", "WORD,C,10", {{"'voda'"}});
  control->setProp("fno", 1);
  auto chooseWithLocal = [](std::string typed) {
    return [typed](GtkDialog* d) {
      std::vector<GtkWidget*> combos, buttons;
      collect(GTK_WIDGET(d), GTK_TYPE_COMBO_BOX_TEXT, combos);
      collect(GTK_WIDGET(d), GTK_TYPE_BUTTON, buttons);
      ASSERT_EQ(combos.size(), 2u);
      gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combos[0]))), "");
      gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combos[1]))), typed.c_str());
      for (GtkWidget* b : buttons)
        if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), "_Choose a record from the database...") == 0)
          gtk_button_clicked(GTK_BUTTON(b));
      pump();
      gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    };
  };
  auto framesOn = [](const std::string& file) {
    size_t n = 0;
    for (auto& f : lexmere::gui::frames::all()) n += f->file == file;
    return n;
  };
  struct Case {
    std::string typed;
    size_t frames;
    std::string box;
  } cases[] = {
      {table, 1, ""},
      {"  " + dir + "/stems  ", 1, ""},  // blanks around, ".dbf" left out
      {dir + "/none.dbf", 0, dir + "/none.dbf not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    if (c.box.empty())
      answerDialogs({chooseWithLocal(c.typed)});
    else
      answerDialogs({chooseWithLocal(c.typed), lxtest::pressButton(xb::ID_OK)});
    link_dialog(*control, false, "", 4, 8, 1);
    pump();
    EXPECT_EQ(framesOn(table), c.frames);
    EXPECT_EQ(boxes.empty() ? "" : boxes[0].second, c.box);
    for (auto& f : lexmere::gui::frames::all()) f->destroy();
    pump();
  }
  EXPECT_EQ(control->markup(), "the root here");
}

// A list editor applied while the dialog is up rewrites the table's .inf,
// which refreshes the record view under the dialog: the field's editor the
// link goes into stays open, and the link chosen is written (the refresh
// closed the editor, and the link was dropped without a word).
TEST_F(LinkDialog, ARefreshOfTheViewUnderTheDialogKeepsTheLink) {
  std::string file = makeTable("words.dbf", "WORD,C,40", {{"'the root here'"}, {"'second'"}});
  lexmere::gui::LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto* view = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->editor(), nullptr);
  auto refreshThenFill = fill("[2] WORD in /data/stems.dbf", "17");
  answerDialogs({[&](GtkDialog* d) {
    frames_refresh_file(file, nullptr);
    ui::send(f->view, ui::kMsgAppTableChanged, 0, 0);
    pump();
    refreshThenFill(d);
  }});
  link_dialog(view->editor()->control(), false, "", 4, 8, 1);
  pump();
  ASSERT_NE(view->editor(), nullptr);
  EXPECT_EQ(view->editor()->markup(), "the \\XB<17>root\\x here");
  EXPECT_FALSE(view->editor()->control().hasProp("dialog_open"));
  command(*f, 2410);  // the next record: the field is stored
  EXPECT_EQ(storedField(file, 1, 1), "the \\XB<17>root\\x here");
  f->destroy();
  pump();
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
