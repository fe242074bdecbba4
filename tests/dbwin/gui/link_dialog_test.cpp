// The Link dialog over a rich-text control: a global entry with a record
// number around the selected word, a dialog opened again on that link
// shows its entry, and Cancel changes nothing.
#include "dbwin/gui/link_dialog.h"

#include "database_frames_fixture.h"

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

}  // namespace
}  // namespace lexmere::dbwin::gui::test
