// The Search menu of a database frame on a display: the Find dialog runs a
// search that moves the view to the record and field holding the text,
// Continue and Continue backwards walk the hits, a hit in a hidden field
// is offered to be shown, Compare databases goes to the first differing
// field, and Replace All rewrites the table on disk.
#include "dbwin/gui/search_commands.h"

#include <gdk/gdkkeysyms.h>

#include "database_frames_fixture.h"
#include "dbwin/find_state.h"
#include "dbwin/gui/find_dialog.h"
#include "dbwin/gui/record_window.h"
#include "key_events.h"
#include "shell/gui/form_window.h"
#include "shell/history.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_wiring.h"
#include "text/like_scan.h"
#include "ui/keys.h"

namespace lexmere::dbwin::gui::test {
namespace {

using lexmere::gui::LxFrame;
using lexmere::gui::MODE_BROWSE;

class SearchCommands : public DatabaseFrames {
 protected:
  std::string words() {
    return makeTable("words.dbf", "WORD,C,12:GLOSS,C,20:NOTE,V,10",
                     {{"'kamen'", "'stone'", "''"},
                      {"'voda'", "'water'", "'see stone'"},
                      {"'ruka'", "'hand'", "''"},
                      {"'stone'", "'rock'", "''"},
                      {"'nebo'", "'sky'", "''"}});
  }
  std::shared_ptr<FindDialog> findDialog(LxFrame& f) {
    return std::dynamic_pointer_cast<FindDialog>(f.findDialog.lock());
  }
  // Types the text into the frame's Find dialog and presses a button.
  void find(LxFrame& f, const std::string& text, int button = 1) {
    auto d = findDialog(f);
    ASSERT_NE(d, nullptr);
    d->searchField().setMarkup(text);
    d->press(button);
    pump();
  }
  static int currentField(LxFrame& f) { return db_view_current_field(f); }
  static long currentRecord(LxFrame& f) { return tableOf(f)->current_record; }
};

TEST_F(SearchCommands, SearchContinueAndBackwardsWalkTheHits) {
  std::string file = words();
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, 2284);
  auto d = findDialog(*f);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(d->control("prompt"))), "_Text to search for:");
  lxtest::screenshot(d->widget(), "find_dialog");
  find(*f, "stone");
  EXPECT_EQ(f->findDialog.lock(), nullptr);  // Find closes the dialog
  // The variable-length values are searched first, then the fixed ones.
  EXPECT_EQ(currentRecord(*f), 2);
  EXPECT_EQ(currentField(*f), 3);
  command(*f, 2287);
  EXPECT_EQ(currentRecord(*f), 1);
  EXPECT_EQ(currentField(*f), 2);
  command(*f, 2287);
  EXPECT_EQ(currentRecord(*f), 4);
  EXPECT_EQ(currentField(*f), 1);
  command(*f, 2288);
  EXPECT_EQ(currentRecord(*f), 1);
  command(*f, 2288);
  command(*f, 2288);
  EXPECT_EQ(currentRecord(*f), 2);  // the first hit stays
}

TEST_F(SearchCommands, TheRecordViewSelectsTheMatchInItsField) {
  std::string file = makeTable("notes.dbf", "WORD,C,12:NOTE,V,10",
                               {{"'kamen'", "'a stone and a stone'"}, {"'voda'", "'water'"}, {"'stone'", "''"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  command(*f, 2284);
  find(*f, "stone");
  EXPECT_EQ(currentRecord(*f), 1);
  EXPECT_EQ(currentField(*f), 2);
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->editor(), nullptr);
  auto* c = &r->editor()->control();
  EXPECT_EQ(c->selection(), (std::pair<long, long>{2, 7}));
  // Continue finds the second "stone" of the same note first.
  command(*f, 2287);
  EXPECT_EQ(currentRecord(*f), 1);
  EXPECT_EQ(c->selection(), (std::pair<long, long>{14, 19}));
}

TEST_F(SearchCommands, AHitInAHiddenFieldIsOfferedAndShown) {
  std::string file = words();
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  DbTable* t = tableOf(*f);
  t->field_list = {1, 2};
  db_view_set_field_list(*f, true);
  command(*f, 2284);
  answerDialogs({lxtest::pressButton(xb::ID_YES)});
  find(*f, "see");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Search");
  EXPECT_NE(boxes[0].second.find("the field NOTE containing the match is hidden"), std::string::npos);
  EXPECT_EQ(currentRecord(*f), 2);
  EXPECT_EQ(currentField(*f), 3);
  EXPECT_EQ(t->field_list, (std::vector<int>{1, 2, 3}));
}

TEST_F(SearchCommands, LocateStartsEmptyAndHidesTheReplacement) {
  std::string file = words();
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, 2284);
  find(*f, "water");
  command(*f, 2285);
  auto d = findDialog(*f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->searchField().markup(), "");
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(d->control("prompt"))), "_Expression to locate:");
  EXPECT_FALSE(gtk_widget_get_visible(d->control("replace")));
  find(*f, "LEN(TRIM(GLOSS)) = 4");
  EXPECT_EQ(currentRecord(*f), 3);
  EXPECT_EQ(search_state().last_text, "water");  // a condition is never offered again
}

TEST_F(SearchCommands, CompareDatabasesGoesToTheFirstDifferingField) {
  std::string other = makeTable("other.dbf", "WORD,C,12:GLOSS,C,20:NOTE,V,10",
                                {{"'kamen'", "'stone'", "''"}, {"'voda'", "'wet'", "'see stone'"}});
  std::string file = words();
  LxFrame* first = open(other, MODE_BROWSE);
  ASSERT_NE(first, nullptr);
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  lexmere::gui::frameActivated(*first);
  lexmere::gui::frameActivated(*f);
  command(*f, 2295);
  EXPECT_EQ(currentRecord(*f), 2);
  EXPECT_EQ(currentField(*f), 2);
}

TEST_F(SearchCommands, ReplaceAllRewritesEveryRecordOnDisk) {
  std::string file = words();
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, 2284);
  auto d = findDialog(*f);
  ASSERT_NE(d, nullptr);
  d->replaceField().setMarkup("rock");
  find(*f, "stone", kFindReplaceAll);
  EXPECT_EQ(f->findDialog.lock(), nullptr);
  eval("DBCLOSEALL()");
  if (!haveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(fieldOnDisk(file, 1, "GLOSS"), "rock");
  EXPECT_EQ(fieldOnDisk(file, 4, "WORD"), "rock");
}

TEST_F(SearchCommands, WordSearchPassesOverAPartOfAWordAndTheTextEntersTheHistory) {
  std::string file = makeTable("mason.dbf", "WORD,C,12:GLOSS,C,20", {{"'a'", "'stonemason'"}, {"'b'", "'a stone'"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  struct Restore {
    ~Restore() {
      search_state().word_search = 0;
      text::sat_set_mode(false);
    }
  } restore;
  command(*f, 2284);
  auto d = findDialog(*f);
  ASSERT_NE(d, nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->control("word")), TRUE);
  find(*f, "stone");
  EXPECT_EQ(currentRecord(*f), 2);
  EXPECT_EQ(currentField(*f), 2);
  ASSERT_FALSE(shell::history_entries().empty());
  EXPECT_EQ(shell::history_entries().back(), "stone");

  // Up in the search field of the next dialog brings the text back.
  command(*f, 2284);
  d = findDialog(*f);
  ASSERT_NE(d, nullptr);
  d->searchField().setMarkup("other");
  d->searchField().keyDown(ui::VK_UP, ui::kModNone);
  EXPECT_EQ(d->searchField().markup(), "stone");
  d->press(2);
  pump();
}

// Insensitive search typed with real keys finds words whose letters are
// kept as escapes or carry ё: "bar" lands on "bär" (kept as b{U+00E4}r)
// before "bark", "мед" on the Russian "мёд" before the Ukrainian "мед" of the
// same record.
TEST_F(SearchCommands, TypedInsensitiveSearchFindsEscapedLettersAndYo) {
  text::encoding_registry_rebuild(xb::makeArray({xb::makeArray(
      {xb::str(LEXMERE_SOURCE_DIR "/src/text/convert/standard.lst"), xb::str("Times New Roman Lxm")})}));
  struct FreeFonts {
    ~FreeFonts() { text::encoding_free(); }
  } freeFonts;
  std::string file = makeTable("honey.dbf", "WORD,C,12:GER,V,10:RUS,V,10:UKR,V,10",
                               {{"'bark'", "''", "''", "''"},
                                {"'bear'", "'b{U+00E4}r'", "''", "''"},
                                {"'honey'", "'Honig'", "UTF8_TO_LXM('мёд')", "UTF8_TO_LXM('мед')"}});
  struct Case {
    std::vector<guint> keys;
    long record;
    int field;
  };
  const Case cases[] = {
      {{GDK_KEY_b, GDK_KEY_a, GDK_KEY_r}, 2, 2},
      {{GDK_KEY_Cyrillic_em, GDK_KEY_Cyrillic_ie, GDK_KEY_Cyrillic_de}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    command(*f, 2284);
    auto d = findDialog(*f);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->control("insensitive"))));
    d->searchField().setMarkup("");
    gtk_widget_grab_focus(GTK_WIDGET(d->searchField().view()));
    for (guint k : c.keys) {
      lxtest::putKeyEvent(d->widget(), GDK_KEY_PRESS, k, 0, 0);
      lxtest::putKeyEvent(d->widget(), GDK_KEY_RELEASE, k, 0, 0);
      pump();
    }
    d->press(1);
    pump();
    EXPECT_EQ(currentRecord(*f), c.record);
    EXPECT_EQ(currentField(*f), c.field);
    f->destroy();
    pump();
  }
}

// The windows titled so that are shown.
std::vector<GtkWidget*> windowsTitled(const std::string& title) {
  std::vector<GtkWidget*> found;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && gtk_window_get_title(GTK_WINDOW(l->data)) &&
        title == gtk_window_get_title(GTK_WINDOW(l->data)))
      found.push_back(GTK_WIDGET(l->data));
  g_list_free(all);
  return found;
}

// F10: what is typed is evaluated as a script's literal would be (a
// backslash stays one, Cyrillic reaches UTF8_TO_LXM as UTF-8), and F10
// again brings the open window forward instead of opening another.
TEST_F(SearchCommands, TheMacroExpressionIsEvaluatedAsTypedInOneWindow) {
  // The form's text item is a rich field, as in the program, in graphic
  // mode.
  textgui::installRichEditLayer();
  lexmere::gui::setFormsTextMode(false);
  text::encoding_registry_rebuild(xb::makeArray({xb::makeArray(
      {xb::str(LEXMERE_SOURCE_DIR "/src/text/convert/standard.lst"), xb::str("Times New Roman Lxm")})}));
  struct FreeFonts {
    ~FreeFonts() { text::encoding_free(); }
  } freeFonts;
  LxFrame* f = open(words(), MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  std::vector<std::string> shown;
  answerDialogs({[&](GtkDialog* d) {
    shown.push_back(gtk_window_get_title(GTK_WINDOW(d)));
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
  }});
  command(*f, 2349);
  pump();
  std::vector<GtkWidget*> forms = windowsTitled("Evaluate macro expression");
  ASSERT_EQ(forms.size(), 1u);
  GtkWidget* field = lxtest::findControl(forms[0], 20);
  ASSERT_NE(field, nullptr);
  gtk_widget_grab_focus(field);
  lxtest::typeKeys(forms[0], "macro_r := STR(LEN(UTF8_TO_LXM('\u0423\u0442\u0440\u043e\u043c')), 1) + 'a\\b'");
  gtk_button_clicked(GTK_BUTTON(lxtest::findControl(forms[0], 1)));
  pump();
  EXPECT_EQ(eval("macro_r").asString(), "5a\\b");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "macro_r := STR(LEN(UTF8_TO_LXM('\u0423\u0442\u0440\u043e\u043c')), 1) + 'a\\b'");
  command(*f, 2349);
  pump();
  EXPECT_EQ(windowsTitled("Evaluate macro expression"), forms);
  gtk_widget_destroy(forms[0]);
  pump();
}

TEST_F(SearchCommands, ClosingTheFrameTakesItsFindDialog) {
  std::string file = words();
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, 2284);
  std::weak_ptr<FindDialog> d = findDialog(*f);
  ASSERT_FALSE(d.expired());
  f->destroy();
  pump();
  EXPECT_TRUE(d.expired() || d.lock()->destroyed());
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
