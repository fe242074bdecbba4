// Fields edited in rich-edit controls: a text frame bound to a memo (the
// text editor's entries of the rich-edit layer) and a record-view editor
// whose smart link stores the field at once.
#include "dbwin/gui/record_window.h"
#include "database_frames_fixture.h"
#include "key_events.h"
#include "text/gui/text_window.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/menu_table.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/gui/rich_edit_impl.h"
#include "ui/keys.h"

namespace lexmere::dbwin::gui {
namespace {

using lexmere::gui::LxFrame;
using textgui::reHooks;
using textgui::RichEdit;

class FieldEditing : public test::DatabaseFrames {
 protected:
  std::string makeNotes() {
    return makeTable("notes.dbf", "WORD,C,10:NOTE,V,10",
                     {{"'stone'", "'old note'"}, {"'water'", "'second'"}});
  }
};

TEST_F(FieldEditing, AMemoEditedInATextFrameIsStoredAndTheDatabaseStaysOpen) {
  std::string file = makeNotes();
  LxFrame* browsing = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(browsing, nullptr);
  auto* b = dynamic_cast<BrowseWindow*>(browsing->view.lock().get());
  ASSERT_NE(b, nullptr);
  grid_goto_field(b->grid(), 2);
  command(*browsing, 2279);
  LxFrame* text = lexmere::gui::frames::all().back().get();
  ASSERT_NE(text, browsing);
  ASSERT_TRUE(text->mode & lexmere::gui::MODE_TEXT);
  EXPECT_EQ(text->table->fieldName(2), "NOTE");
  // The text editor's control stands in the frame as its view.
  auto control = RichEdit::create(textgui::RE_MULTILINE, 1, false);
  text->setView(control);
  ASSERT_TRUE(reHooks().fieldEditBegin);
  EXPECT_FALSE(reHooks().fieldEditBegin(*control, *text, 3));
  EXPECT_EQ(control->markup(), "");
  ASSERT_TRUE(reHooks().fieldEditBegin(*control, *text, 2));
  EXPECT_EQ(control->markup(), "old note");
  EXPECT_EQ(control->prop("fno"), 2);
  EXPECT_EQ(control->prop("recno"), 1);
  EXPECT_EQ(control->prop("data_type"), 'V');
  EXPECT_FALSE(control->modified());

  // The browse has the same record's word open for editing: the memo's
  // commit closes that editor and repaints it.
  ui::send(browsing->view, ui::kMsgKeyDown, ui::VK_RETURN, ui::kModNone);
  pump();
  ASSERT_NE(b->editor(), nullptr);
  control->setMarkup("new\nnote");
  control->setModified(true);
  reHooks().fieldEditCommit(*control);
  pump();
  EXPECT_FALSE(control->modified());
  EXPECT_EQ(b->editor(), nullptr);

  // Closing the text frame leaves the browse's database open.
  command(*text, lexmere::gui::ID_EXIT);
  EXPECT_TRUE(eval("(1)->(USED())").asLogical());
  EXPECT_EQ(storedField(file, 1, 2), "new\r\nnote");
  EXPECT_EQ(storedField(file, 2, 2), "second");
}

TEST_F(FieldEditing, ASmartLinkInTheRecordViewIsStoredAtOnce) {
  std::string file = makeNotes();
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->gotoField(2));
  pump();
  ASSERT_NE(r->editor(), nullptr);
  RichEdit& c = r->editor()->control();
  EXPECT_EQ(c.prop("fno"), 2);
  c.setCaret(1);
  c.command(2317);
  pump();
  EXPECT_EQ(storedField(file, 1, 2), "\\X0old\\x note");
  EXPECT_FALSE(c.modified());
  ASSERT_NE(r->editor(), nullptr);  // the editor stays open
}

// A zoom sent to the record view reaches its open editor's text.
TEST_F(FieldEditing, TheRecordViewsZoomReachesItsEditor) {
  LxFrame* f = open(makeNotes(), lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->gotoField(1));
  pump();
  ASSERT_NE(r->editor(), nullptr);
  auto points = [&] {
    textgui::format_table& formats = r->editor()->control().impl().formats;
    double size = 0;
    g_object_get(formats.tag_for(formats.default_format()), "size-points", &size, nullptr);
    return size;
  };
  const double before = points();
  ui::send(f->view, ui::kMsgAppZoom, 20, 0);
  ASSERT_NE(r->editor(), nullptr);
  EXPECT_NEAR(points(), 2 * before, 0.01);
}

// The full-screen field editor has the editor's Format menu, and the
// database view's Record and Field menus greyed; Ctrl+End and Ctrl+Home
// take its caret to the end and the start of the text.
TEST_F(FieldEditing, TheFullScreenEditorHasTheFormatMenuInPlaceOfTheRecordMenus) {
  textgui::installTextEditor();
  const std::string file = makeNotes();
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->gotoField(2));
  pump();
  command(*f, 2279);
  LxFrame* text = lexmere::gui::frames::all().back().get();
  ASSERT_NE(text, f);
  ASSERT_TRUE(text->mode & lexmere::gui::MODE_TEXT);
  auto enabled = [&](int pos) { return gtk_widget_get_sensitive(text->menu().topItem(pos)) != FALSE; };
  EXPECT_TRUE(enabled(lexmere::gui::MENU_FORMAT));
  EXPECT_FALSE(enabled(lexmere::gui::MENU_RECORD));
  EXPECT_FALSE(enabled(lexmere::gui::MENU_FIELD));
  auto* editor = dynamic_cast<textgui::TextWindow*>(text->view.lock().get());
  ASSERT_NE(editor, nullptr);
  RichEdit& c = editor->control();
  ASSERT_EQ(c.markup(), "old note");
  c.setCaret(0);
  gtk_widget_grab_focus(GTK_WIDGET(c.view()));
  lxtest::pressKey(GTK_WIDGET(c.view()), GDK_KEY_End, GDK_CONTROL_MASK);
  EXPECT_EQ(c.selection().first, c.length());
  lxtest::pressKey(GTK_WIDGET(c.view()), GDK_KEY_Home, GDK_CONTROL_MASK);
  EXPECT_EQ(c.selection().first, 0);
  // The memo keeps notes: Enter footnote (Ctrl+N) adds one after its text,
  // and leaving the editor stores it as the field's note.
  EXPECT_TRUE(text->menu().enabled(2324));
  c.setCaret(3);
  lxtest::pressKey(GTK_WIDGET(c.view()), GDK_KEY_n, GDK_CONTROL_MASK);
  pump();
  c.typeMarkup("a gloss");
  command(*text, lexmere::gui::ID_EXIT);
  EXPECT_EQ(storedField(file, 1, 2), "old\x1E" "1\x1F  note\r\n\\N1\\n a gloss");
}

// Format > Enter footnote in the record view's editor of a field that
// keeps notes: the next footnote number goes in at the caret, a note with
// that number opens after the text, and what is typed there is stored as
// the field's note. A character field keeps no notes: the command is
// greyed there.
TEST_F(FieldEditing, EnterFootnoteInARecordFieldAddsANote) {
  std::string file = makeNotes();
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->gotoField(1));
  pump();
  EXPECT_FALSE(f->menu().enabled(2324));
  ASSERT_TRUE(r->gotoField(2));
  pump();
  ASSERT_NE(r->editor(), nullptr);
  EXPECT_TRUE(f->menu().enabled(2324));
  RichEdit& c = r->editor()->control();
  c.setCaret(3);
  command(*f, 2324);
  c.typeMarkup("a gloss");
  ASSERT_TRUE(r->gotoField(1));
  pump();
  EXPECT_EQ(storedField(file, 1, 2), "old\x1E" "1\x1F  note\r\n\\N1\\n a gloss");
}

// The wheel scrolls the record view's rows under its open editor: once the
// editor's row is out of view, its editor is closed with its text stored,
// and whatever opens the editor again (a letter typed, Enter) brings that
// row back into view first, the editor over its value, never over the
// labels or a field the user does not see.
TEST_F(FieldEditing, TheRecordViewsEditorLeavesWithItsRowWhenTheWheelScrolls) {
  std::string lines = "'line 1'";
  for (int i = 2; i <= 30; ++i) lines += " + CHR(13) + CHR(10) + 'line " + std::to_string(i) + "'";
  std::string file = makeTable("g1.dbf", "NUM,N,4:WORD,C,12:TXT,V,10:L1,C,1", {{"1", "'one'", lines, "'x'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  gtk_window_resize(GTK_WINDOW(f->widget()), 800, 300);
  pump();
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  shell::cfg_set(30, xb::Item::logical(true));  // a letter typed on a row edits its field
  const struct {
    const char* way;
    unsigned msg;
    ui::WParam w;
  } reopenings[] = {{"a letter typed", ui::kMsgChar, 'Q'}, {"Enter", ui::kMsgKeyDown, ui::VK_RETURN}};
  for (const auto& reopen : reopenings) {
    SCOPED_TRACE(reopen.way);
    ASSERT_TRUE(r->gotoField(2));
    pump();
    ASSERT_NE(r->editor(), nullptr);
    for (int i = 0; i < 2; ++i) ui::send(f->view, ui::kMsgMouseWheel, 0, -120);
    pump();
    EXPECT_EQ(r->editor(), nullptr) << "an editor is left on a row scrolled out of view";
    ui::send(f->view, reopen.msg, reopen.w, reopen.msg == ui::kMsgKeyDown ? ui::LParam(ui::kModNone) : 0);
    pump();
    ASSERT_NE(r->editor(), nullptr);
    EXPECT_EQ(r->currentField(), 2);
    // The editor shows on WORD's row, in view: the rows scrolled back.
    GtkWidget* editor = r->editor()->widget();
    for (int i = 0; i < 40 && gtk_widget_get_allocated_height(editor) <= 1; ++i) {
      g_usleep(25000);
      pump();
    }
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(editor, r->drawingArea(), 0, 0, &x, &y));
    EXPECT_GE(y, 0) << "the editor is above the view";
    EXPECT_LT(y, gtk_widget_get_allocated_height(r->drawingArea()));
    EXPECT_GT(x, 0) << "the editor is over the labels";
  }
  EXPECT_EQ(storedField(file, 1, 2), "Qone");
}

// The browse's cell editor of a field that keeps notes takes Enter
// footnote (the menu command and Ctrl+N) as the record view's does, and
// Ctrl+End and Ctrl+Home move its caret to the end and the start of the
// cell's text. In a character field Enter footnote stays greyed.
TEST_F(FieldEditing, TheBrowseCellEditorEntersFootnotesAndGoesToItsTextsEnds) {
  std::string file = makeNotes();
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  auto* b = dynamic_cast<BrowseWindow*>(f->view.lock().get());
  ASSERT_NE(b, nullptr);
  auto edit = [&](int field) {
    if (b->editor()) ui::send(f->view, ui::kMsgKeyDown, ui::VK_RETURN, ui::kModNone);
    grid_goto_field(b->grid(), field);
    ui::send(f->view, ui::kMsgKeyDown, ui::VK_RETURN, ui::kModNone);
    pump();
    return b->editor() ? &b->editor()->control() : nullptr;
  };
  ASSERT_NE(edit(1), nullptr);
  EXPECT_FALSE(f->menu().enabled(2324));
  RichEdit* c = edit(2);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(f->menu().enabled(2324));
  GtkWidget* view = GTK_WIDGET(c->view());
  gtk_widget_grab_focus(view);
  lxtest::pressKey(view, GDK_KEY_End, GDK_CONTROL_MASK);
  EXPECT_EQ(c->selection().first, c->length());
  lxtest::pressKey(view, GDK_KEY_Home, GDK_CONTROL_MASK);
  EXPECT_EQ(c->selection().first, 0);
  ASSERT_EQ(b->editor() ? &b->editor()->control() : nullptr, c) << "the keys closed the editor";
  c->setCaret(3);
  command(*f, 2324);
  c->typeMarkup("a gloss");
  lxtest::pressKey(view, GDK_KEY_Home, GDK_CONTROL_MASK);
  lxtest::pressKey(view, GDK_KEY_n, GDK_CONTROL_MASK);
  c->typeMarkup("first");
  ui::send(f->view, ui::kMsgKeyDown, ui::VK_RETURN, ui::kModNone);
  pump();
  EXPECT_EQ(b->editor(), nullptr);
  EXPECT_EQ(storedField(file, 1, 2),
            "\x1E" "2\x1F old\x1E" "1\x1F  note\r\n\\N1\\n a gloss\r\n\\N2\\n first");
}

// A paste of 300,000 characters of one line into a record-view memo field
// (more than pango measures in one run): the text wraps in the editor, the
// caret stays in view after the paste and after what is typed next, and
// the field stores the text as it was pasted and typed.
TEST_F(FieldEditing, ALongPasteIntoARecordFieldKeepsTheCaretInView) {
  std::string file = makeTable("rt4.dbf", "WORD,C,40:TXT,V,10:GL,C,40",
                               {{"'alpha beta'", "'Qfirst line' + CHR(13) + CHR(10) + 'second'", "'gloss'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  gtk_window_resize(GTK_WINDOW(f->widget()), 800, 400);
  pump();
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->gotoField(2));
  pump();
  ASSERT_NE(r->editor(), nullptr);
  RichEdit& c = r->editor()->control();
  c.setCaret(11);
  std::string pasted;
  for (int i = 0; i < 30000; ++i) pasted += "abcdefghi ";
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pasted.c_str(), int(pasted.size()));
  auto caretShown = [&] {
    GdkRectangle visible, caret;
    GtkTextIter at;
    for (int i = 0; i < 80; ++i) {
      pump();
      gtk_text_view_get_visible_rect(c.view(), &visible);
      gtk_text_buffer_get_iter_at_mark(c.buffer(), &at, gtk_text_buffer_get_insert(c.buffer()));
      gtk_text_view_get_iter_location(c.view(), &at, &caret);
      if (caret.x >= visible.x && caret.x < visible.x + visible.width && caret.y >= visible.y &&
          caret.y + caret.height <= visible.y + visible.height)
        return true;
      g_usleep(25000);
    }
    ADD_FAILURE() << "caret at " << caret.x << "," << caret.y << "; shown from " << visible.x << "," << visible.y
                  << " " << visible.width << " x " << visible.height;
    return false;
  };
  c.command(2304);
  EXPECT_EQ(c.selection().first, 11 + long(pasted.size()));
  EXPECT_TRUE(caretShown()) << "after the paste";
  c.typeMarkup("ZZZ");
  EXPECT_TRUE(caretShown()) << "after typing";
  ASSERT_TRUE(r->gotoField(1));
  pump();
  EXPECT_EQ(storedField(file, 1, 2), "Qfirst line" + pasted + "ZZZ\r\nsecond");
}

}  // namespace
}  // namespace lexmere::dbwin::gui
