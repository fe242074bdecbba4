// Typing into the database views as a user does: key events go through the
// program's own dispatch to the frame's window, and what they wrote is
// read back from the table on disk by another work area.
#include <fstream>
#include <functional>

#include "dbwin/gui/record_window.h"
#include "database_frames_fixture.h"
#include "key_events.h"
#include "shell/cfg_slots.h"
#include "shell/gui/frame_commands.h"
#include "text/gui/rich_edit_wiring.h"
#include "text/lxm_codec.h"
#include "ui/event_loop.h"

namespace lexmere::dbwin::gui {
namespace {

using lexmere::gui::LxFrame;

class TypingInViews : public test::DatabaseFrames {
 protected:
  void SetUp() override {
    DatabaseFrames::SetUp();
    // The program's rich-edit layer: the focused editor takes its commands first.
    if (!IsSkipped()) textgui::installRichEditLayer();
  }
  // The words table: WORD and GLOSS.
  std::string makeWords(const std::string& name = "words.dbf", const std::string& structure = "WORD,V,10:GLOSS,C,16") {
    return makeTable(name, structure,
                     {{"'kamen'", "'stone'"}, {"'voda'", "'water'"}, {"'zemlja'", "'earth'"}});
  }
  // A key pressed and released in the frame's window, as the X server
  // delivers it, then everything it caused is done.
  static void press(LxFrame& f, guint keyval, guint state = 0) {
    GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    guint16 code = 0;
    if (gdk_keymap_get_entries_for_keyval(map, keyval, &keys, &n) && n > 0) code = guint16(keys[0].keycode);
    g_free(keys);
    lxtest::putKeyEvent(f.widget(), GDK_KEY_PRESS, keyval, code, state);
    lxtest::putKeyEvent(f.widget(), GDK_KEY_RELEASE, keyval, code, state);
    pump();
  }
  // Text typed character by character (any script).
  static void type(LxFrame& f, const std::string& utf8) {
    for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) press(f, gdk_unicode_to_keyval(g_utf8_get_char(p)));
  }
  // Types a text into an item of a described form (an entry, or a rich-edit
  // control) as the user would fill it.
  static void fillItem(GtkDialog* d, int item, const std::string& text) {
    GtkWidget* field = lxtest::findControl(GTK_WIDGET(d), 2 * item + 20);
    ASSERT_NE(field, nullptr) << item;
    if (GTK_IS_ENTRY(field)) {
      gtk_entry_set_text(GTK_ENTRY(field), text.c_str());
    } else {
      textgui::RichEdit* c = textgui::RichEdit::fromWidget(field);
      ASSERT_NE(c, nullptr) << item;
      c->setMarkup(text);
    }
  }
  static void pressOk(GtkDialog* d) { gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1))); }
  // A left click, as the X server delivers it, on a letter of the first
  // link in an editor shown in the frame (its head and closing code are
  // hidden).
  static void clickLink(LxFrame& f, textgui::RichEdit& c) {
    gtk_widget_show_all(f.widget());
    GtkTextView* text = c.view();
    // Shown and laid out: the text has its place in the window.
    for (int i = 0; i < 4000 && gtk_widget_get_allocated_width(GTK_WIDGET(text)) < 50; ++i) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    ASSERT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(text)));
    std::optional<std::pair<long, long>> link;
    for (long k = 0; k < c.length() && !link; ++k) {
      c.setCaret(k);
      link = c.linkRange();
    }
    c.setCaret(0);
    ASSERT_TRUE(link);
    GtkTextIter it;
    GdkRectangle place{};
    for (long k = link->first; k < link->second && place.width == 0; ++k) {
      gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(text), &it, int(k));
      gtk_text_view_get_iter_location(text, &it, &place);
    }
    ASSERT_GT(place.width, 0);
    int lineTop = 0, lineHeight = 0;
    gtk_text_view_get_line_yrange(text, &it, &lineTop, &lineHeight);
    int x = 0, y = 0;
    gtk_text_view_buffer_to_window_coords(text, GTK_TEXT_WINDOW_TEXT, place.x + place.width / 2,
                                          lineTop + std::max(lineHeight, place.height) / 2, &x, &y);
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      e->button.window = GDK_WINDOW(g_object_ref(gtk_text_view_get_window(text, GTK_TEXT_WINDOW_TEXT)));
      e->button.x = x;
      e->button.y = y;
      e->button.button = 1;
      e->button.time = GDK_CURRENT_TIME;
      gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      gdk_event_put(e);
      gdk_event_free(e);
    }
  }
  // The frame, other than `from`, that opens on a file of that name.
  static LxFrame* frameOpenedOn(LxFrame& from, const char* name) {
    for (int i = 0; i < 3000; ++i) {
      pump();
      for (auto& g : lexmere::gui::frames::all())
        if (g.get() != &from && g_str_has_suffix(g->file.c_str(), name)) return g.get();
      g_usleep(1000);
    }
    return nullptr;
  }
  // Opens the grid's cell editor, types a text the field cannot hold and
  // presses a key that would close the editor; its message is answered.
  void typeTooLong(LxFrame& f, const std::string& text, guint key) {
    press(f, GDK_KEY_Return);
    type(f, text);
    answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});
    press(f, key);
  }
  // Another user holds a record (its lock taken through another open of
  // the table, in work area 11, until that area closes): a text typed
  // into the open editor is refused when `store` is pressed, and the
  // message is answered.
  void typeRefused(LxFrame& f, const std::string& file, long rec, const std::string& text, guint store) {
    ASSERT_TRUE(eval("LXUSE('" + file + "', '', 11), DBGOTO(" + std::to_string(rec) + "), RLOCK()").asLogical());
    eval("DBSELECTAREA(1)");
    type(f, text);
    answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});
    press(f, store);
  }
  // Two tables browsed in two frames; the words' frame, opened last, is
  // typed into.
  struct TwoFrames {
    std::string words, other;
    LxFrame* typing = nullptr;
  };
  TwoFrames twoFrames(unsigned typingMode = lexmere::gui::MODE_BROWSE) {
    TwoFrames t{makeWords(), makeWords("other.dbf")};
    if (open(t.other, lexmere::gui::MODE_BROWSE)) t.typing = open(t.words, typingMode);
    // The user is in the words' window, as after clicking it.
    if (t.typing) lexmere::gui::frames::setActive(t.typing);
    return t;
  }
  static BrowseWindow* browse(LxFrame& f) { return dynamic_cast<BrowseWindow*>(f.view.lock().get()); }
  static RecordWindow* record(LxFrame& f) { return dynamic_cast<RecordWindow*>(f.view.lock().get()); }
  // A field as stored, as UTF-8.
  static std::string stored(const std::string& file, long rec, int field) {
    return lexmere::text::lxm_to_utf8(storedField(file, rec, field));
  }
};

// Enter opens the cell editor with the keyboard: the caret keys, BackSpace
// and characters of any script reach it, Enter stores the text.
TEST_F(TypingInViews, TheCellEditorTakesEveryKeyOnceEnterOpensIt) {
  std::string file = makeWords();
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  press(*f, GDK_KEY_Return);
  ASSERT_NE(browse(*f)->editor(), nullptr);
  press(*f, GDK_KEY_End);
  type(*f, " *gx");
  press(*f, GDK_KEY_BackSpace);
  type(*f, "ʷʰen-");
  press(*f, GDK_KEY_Home);
  press(*f, GDK_KEY_Delete);
  type(*f, "K");
  press(*f, GDK_KEY_Return);
  EXPECT_EQ(browse(*f)->editor(), nullptr);
  EXPECT_EQ(stored(file, 1, 1), "Kamen *gʷʰen-");
}

// In the record view each field the user moves to has the keyboard: after
// Down and after PgDn, spaces, BackSpace, the arrows and Ctrl+Z work.
TEST_F(TypingInViews, TheRecordViewsEditorTakesTheKeysAfterEveryMove) {
  std::string file = makeWords("words.dbf", "WORD,V,10:GLOSS,V,10");
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(record(*f)->editor(), nullptr);
  press(*f, GDK_KEY_Down);
  ASSERT_EQ(record(*f)->currentField(), 2);
  press(*f, GDK_KEY_End);
  type(*f, " of hé");
  press(*f, GDK_KEY_BackSpace);
  press(*f, GDK_KEY_Left);
  type(*f, "X");
  press(*f, GDK_KEY_z, GDK_CONTROL_MASK);  // takes the X back
  press(*f, GDK_KEY_Page_Down);
  EXPECT_EQ(stored(file, 1, 2), "stone of h");
  ASSERT_EQ(tableOf(*f)->current_record, 2);
  type(*f, "cold ");
  press(*f, GDK_KEY_Page_Up);
  EXPECT_EQ(stored(file, 2, 1), "cold voda");
}

// Ctrl+End and Ctrl+Home in the record view's editor: from another row
// they go to the last and the first row; in that row they take the caret
// to the end and the start of the whole text (End goes to the line's end).
TEST_F(TypingInViews, CtrlEndAndCtrlHomeReachTheEndsOfTheFieldsText) {
  std::string file = makeTable("lines.dbf", "WORD,V,10:GLOSS,V,20",
                               {{"'kamen'", "'stone'+CHR(13)+CHR(10)+'rock'"}, {"'voda'", "'water'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(record(*f)->editor(), nullptr);
  press(*f, GDK_KEY_End, GDK_CONTROL_MASK);
  ASSERT_EQ(record(*f)->currentField(), 2);
  press(*f, GDK_KEY_End, GDK_CONTROL_MASK);
  type(*f, "s");
  press(*f, GDK_KEY_Home, GDK_CONTROL_MASK);
  ASSERT_EQ(record(*f)->currentField(), 1);
  press(*f, GDK_KEY_End);
  press(*f, GDK_KEY_Home, GDK_CONTROL_MASK);
  type(*f, "a");
  press(*f, GDK_KEY_Page_Down);
  EXPECT_EQ(stored(file, 1, 2), "stone\r\nrocks");
  EXPECT_EQ(stored(file, 1, 1), "akamen");
}

// A character field's editor holds its text without the field's padding:
// End reaches the end of the word, and a letter typed there lengthens it
// instead of landing after the blanks, where the field could not hold it.
TEST_F(TypingInViews, EndInACharacterFieldTypesAfterItsWord) {
  for (unsigned mode : {lexmere::gui::MODE_BROWSE, lexmere::gui::MODE_RECORD}) {
    SCOPED_TRACE(mode == lexmere::gui::MODE_BROWSE ? "grid" : "record view");
    std::string file = makeWords(mode == lexmere::gui::MODE_BROWSE ? "grid.dbf" : "record.dbf",
                                 "WORD,C,12:GLOSS,C,16");
    LxFrame* f = open(file, mode);
    ASSERT_NE(f, nullptr);
    if (mode == lexmere::gui::MODE_BROWSE) press(*f, GDK_KEY_Return);
    press(*f, GDK_KEY_End);
    type(*f, "s");
    press(*f, mode == lexmere::gui::MODE_BROWSE ? GDK_KEY_Return : GDK_KEY_Page_Down);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(stored(file, 1, 1), "kamens");
    f->destroy();
    pump();
  }
}

// Tab belongs to an open cell editor: it neither types nor switches to the
// other frame (the user's keys would follow the switch), so what is typed
// next stays in the table being edited.
TEST_F(TypingInViews, TabInTheCellEditorKeepsTypingInItsOwnTable) {
  auto [words, other, a] = twoFrames();
  ASSERT_NE(a, nullptr);
  press(*a, GDK_KEY_Return);
  press(*a, GDK_KEY_Tab);
  EXPECT_EQ(lexmere::gui::frames::active(), a);
  type(*a, "x");
  press(*a, GDK_KEY_Tab, GDK_SHIFT_MASK);
  EXPECT_EQ(lexmere::gui::frames::active(), a);
  type(*a, "y");
  press(*a, GDK_KEY_Return);
  EXPECT_EQ(stored(words, 1, 1), "xykamen");
  EXPECT_EQ(stored(other, 1, 1), "kamen");
}

// The same in the record view, whose field editor is always open; PgDn
// stores the text.
TEST_F(TypingInViews, TabInTheRecordViewKeepsTypingInItsOwnTable) {
  auto [words, other, a] = twoFrames(lexmere::gui::MODE_RECORD);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(record(*a)->editor(), nullptr);
  press(*a, GDK_KEY_Tab);
  EXPECT_EQ(lexmere::gui::frames::active(), a);
  type(*a, "x");
  press(*a, GDK_KEY_Tab, GDK_SHIFT_MASK);
  EXPECT_EQ(lexmere::gui::frames::active(), a);
  type(*a, "y");
  press(*a, GDK_KEY_Next);
  EXPECT_EQ(stored(words, 1, 1), "xykamen");
  EXPECT_EQ(stored(other, 1, 1), "kamen");
}

// Escape in an open cell editor is Exit: the editor closes first, storing
// its text in its own table, and then the frame closes.
TEST_F(TypingInViews, EscapeInTheCellEditorStoresTheTextAndClosesTheFrame) {
  auto [words, other, a] = twoFrames();
  ASSERT_NE(a, nullptr);
  press(*a, GDK_KEY_Return);
  type(*a, "x");
  press(*a, GDK_KEY_Escape);
  EXPECT_EQ(lexmere::gui::frames::count(), 1u);
  EXPECT_EQ(stored(words, 1, 1), "xkamen");
  EXPECT_EQ(stored(other, 1, 1), "kamen");
}

// A table opens on the record its header saved, at least the first one,
// with the grid's rows from there down.
TEST_F(TypingInViews, ATableOpensOnTheRecordItsHeaderSaved) {
  std::string file = makeWords();
  // The saved record number: bytes 12-31 of the header, all zero in a
  // table that never kept one.
  auto saveRecord = [&](long r) {
    if (r > 0) {
      eval("LXUSE('" + file + "', '', 1), DBGOTO(" + std::to_string(r) + "), LXUSE()");
      return;
    }
    std::fstream dbf(file, std::ios::in | std::ios::out | std::ios::binary);
    dbf.seekp(12);
    dbf.write(std::string(20, '\0').data(), 20);
  };
  struct Case {
    long saved, record;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}};
  for (const Case& c : cases) {
    saveRecord(c.saved);
    LxFrame* f = lexmere::gui::frameOpenFile(nullptr, file, lexmere::gui::MODE_BROWSE, 0, 0);
    pump();
    ASSERT_NE(f, nullptr) << c.saved;
    EXPECT_EQ(tableOf(*f)->current_record, c.record) << c.saved;
    EXPECT_EQ(grid_row_record(browse(*f)->grid(), 1), c.record) << c.saved;
    EXPECT_EQ(grid_row_record(browse(*f)->grid(), 2), c.record + 1) << c.saved;
    f->destroy();
    pump();
  }
}

// One edit refused as too long shows one message, also when the frame
// loses the activation to the message box (a window manager asks the view
// to validate then); the editor stays open with the text for the user to
// mend, and the same key again, the text unchanged, gives it up for the
// stored one and leaves the field with no second message.
TEST_F(TypingInViews, ATooLongEditShowsOneMessage) {
  std::string file = makeWords("words.dbf", "WORD,C,5:GLOSS,C,5");
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  type(*f, "abc");
  answerDialogs({[f](GtkDialog* d) {
    lexmere::gui::frameDeactivated(*f);
    gtk_dialog_response(d, GTK_RESPONSE_OK);
  }});
  press(*f, GDK_KEY_Page_Down);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].second.find("too long"), std::string::npos);
  EXPECT_EQ(tableOf(*f)->current_record, 1);
  ASSERT_NE(record(*f)->editor(), nullptr);
  EXPECT_EQ(record(*f)->editor()->markup(), "abckamen");
  press(*f, GDK_KEY_Page_Down);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(tableOf(*f)->current_record, 2);
  EXPECT_EQ(stored(file, 1, 1), "kamen");
}

// A text refused as too long stays in its editor without being checked
// again by the refreshes that follow changes of the table (each check
// would show the message again), in either view.
TEST_F(TypingInViews, ATooLongEditIsNotCheckedAgainByRefreshes) {
  for (unsigned mode : {lexmere::gui::MODE_BROWSE, lexmere::gui::MODE_RECORD}) {
    SCOPED_TRACE(mode);
    boxes.clear();
    // A table for each view: the one before stays open.
    std::string file = makeWords(mode == lexmere::gui::MODE_BROWSE ? "grid.dbf" : "record.dbf", "WORD,C,5:GLOSS,C,5");
    LxFrame* f = open(file, mode);
    ASSERT_NE(f, nullptr);
    if (mode == lexmere::gui::MODE_BROWSE) {
      typeTooLong(*f, "abc", GDK_KEY_Return);
    } else {
      type(*f, "abc");
      answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});
      press(*f, GDK_KEY_Page_Down);
    }
    ASSERT_EQ(boxes.size(), 1u);
    ui::send(f->view, ui::kMsgAppTableChanged, 0, 0);
    frames_refresh_file(file, nullptr);
    pump();
    EXPECT_EQ(boxes.size(), 1u);
    FieldEditor* editor = mode == lexmere::gui::MODE_BROWSE ? browse(*f)->editor() : record(*f)->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->markup(), "abckamen");
    EXPECT_EQ(stored(file, 1, 1), "kamen");
    f->destroy();
    pump();
  }
}

// Escape in the grid's editor holding a text that is too long: the editor
// refuses to close once, and so Exit is dropped without a second message.
TEST_F(TypingInViews, EscapeWithATooLongTextShowsOneMessage) {
  std::string file = makeWords("words.dbf", "WORD,C,5:GLOSS,C,5");
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  typeTooLong(*f, "abc", GDK_KEY_Escape);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(lexmere::gui::frames::count(), 1u);
  EXPECT_NE(browse(*f)->editor(), nullptr);
}

// An edit of a record that another user holds (its lock taken through
// another open of the table) is refused with a message; the editor stays
// open with what was typed, and the same key stores it once the record is
// free.
TEST_F(TypingInViews, ARefusedEditStaysInItsEditorForAnotherTry) {
  for (unsigned mode : {lexmere::gui::MODE_BROWSE, lexmere::gui::MODE_RECORD}) {
    SCOPED_TRACE(mode);
    boxes.clear();
    // A table for each view: the one before stays open.
    std::string file = makeWords(mode == lexmere::gui::MODE_BROWSE ? "grid.dbf" : "record.dbf");
    LxFrame* f = open(file, mode);
    ASSERT_NE(f, nullptr);
    const guint store = mode == lexmere::gui::MODE_BROWSE ? GDK_KEY_Return : GDK_KEY_Down;
    if (mode == lexmere::gui::MODE_BROWSE) press(*f, GDK_KEY_Return);
    typeRefused(*f, file, 1, "cold ", store);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "Record in use by other process!");
    EXPECT_EQ(stored(file, 1, 1), "kamen");
    FieldEditor* editor = mode == lexmere::gui::MODE_BROWSE ? browse(*f)->editor() : record(*f)->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->markup(), "cold kamen");
    if (mode == lexmere::gui::MODE_RECORD) EXPECT_EQ(record(*f)->currentField(), 1);

    eval("(11)->(DBCLOSEAREA())");
    press(*f, store);
    EXPECT_EQ(stored(file, 1, 1), "cold kamen");
    EXPECT_EQ(boxes.size(), 1u);
    f->destroy();
    pump();
  }
}

// An edit of a record that was removed meanwhile (another frame zapped it)
// has nowhere to go: the user is told so and the editor closes, where it
// would wait for a record that never comes back.
TEST_F(TypingInViews, AnEditOfARemovedRecordIsReportedAndClosed) {
  std::string file = makeWords();
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  press(*f, GDK_KEY_Down);
  press(*f, GDK_KEY_Down);
  press(*f, GDK_KEY_Return);
  ASSERT_NE(browse(*f)->editor(), nullptr);
  type(*f, "x");
  ASSERT_TRUE(eval("LXRECORDZAP_UI(3, 3)").asLogical());
  answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});
  press(*f, GDK_KEY_Return);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Record 3 is no longer in the table: the text typed into it is not stored.");
  EXPECT_EQ(browse(*f)->editor(), nullptr);
  EXPECT_EQ(eval("(1)->(RECCOUNT())").asInt(), 2);
  EXPECT_EQ(stored(file, 2, 1), "voda");
}

// A refused edit in the record view stays with its own field while the
// view's rows are made anew (as after a change of the aliases), without
// being tried and refused again meanwhile, and is stored there once the
// record is free.
TEST_F(TypingInViews, ARefusedEditKeepsItsFieldWhenTheRowsAreMadeAnew) {
  std::string file = makeWords();
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  press(*f, GDK_KEY_Down);
  ASSERT_EQ(record(*f)->currentField(), 2);
  typeRefused(*f, file, 1, "cold ", GDK_KEY_Down);
  db_view_refresh_fields(*f);
  pump();
  ASSERT_NE(record(*f)->editor(), nullptr);
  EXPECT_EQ(record(*f)->currentField(), 2);
  EXPECT_EQ(record(*f)->editor()->markup(), "cold stone");
  eval("(11)->(DBCLOSEAREA())");
  press(*f, GDK_KEY_Up);
  EXPECT_EQ(stored(file, 1, 1), "kamen");
  EXPECT_EQ(stored(file, 1, 2), "cold stone");
}

// A refused edit in the grid is left alone until the user's next action:
// refreshes after changes of the table do not try it again (each try
// would show the message again), the wheel does not move the rows from
// under it, a header edge dragged does not widen a column under it, and
// columns made anew (GLOSS moved to the front) take the editor along over
// its own cell, where the next Enter stores it.
TEST_F(TypingInViews, ARefusedEditInTheGridStaysOverItsCellUntilTheNextKey) {
  std::string file = makeWords();
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  gtk_widget_show_all(f->widget());
  pump();
  BrowseGrid& g = browse(*f)->grid();
  press(*f, GDK_KEY_Down);
  press(*f, GDK_KEY_Right);
  ASSERT_EQ(grid_current_field(g), 2);
  press(*f, GDK_KEY_Return);
  typeRefused(*f, file, 2, "cold ", GDK_KEY_Return);
  ASSERT_EQ(boxes.size(), 1u);
  auto editorPlace = [&] {
    GtkWidget* w = browse(*f)->editor()->widget();
    return std::pair{gtk_widget_get_margin_start(w), gtk_widget_get_margin_top(w)};
  };
  const auto place = editorPlace();
  GtkWidget* area = browse(*f)->drawingArea();
  const std::vector<std::pair<const char*, std::function<void()>>> refreshes = {
      {"table changed", [&] { ui::send(f->view, ui::kMsgAppTableChanged, 0, 0); }},
      {"another frame stored", [&] { frames_refresh_file(file, nullptr); }},
      {"wheel", [&] {
         GdkEvent* e = gdk_event_new(GDK_SCROLL);
         e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
         e->scroll.direction = GDK_SCROLL_DOWN;
         gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
         gtk_widget_event(area, e);
         gdk_event_free(e);
       }},
      {"wheel message", [&] { ui::send(f->view, ui::kMsgMouseWheel, 0, -120); }},
  };
  for (const auto& [what, refresh] : refreshes) {
    SCOPED_TRACE(what);
    refresh();
    pump();
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_NE(browse(*f)->editor(), nullptr);
    EXPECT_EQ(browse(*f)->editor()->markup(), "cold water");
    EXPECT_EQ(g.first_record, 1);
    EXPECT_EQ(editorPlace(), place);
  }

  // A drag of a header edge is the user's own: it tries the edit again,
  // and refused, changes no width under the editor.
  const GridRect word = grid_cell_rect(g, false, 0, 1);
  const int width = word.width;
  auto drag = [&](GdkEventType type, int x) {
    GdkEvent* e = gdk_event_new(type);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
    e->button.x = x;
    e->button.y = g.header_height / 2;
    e->button.button = 1;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(area, e);
    gdk_event_free(e);
    pump();
  };
  answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});
  drag(GDK_BUTTON_PRESS, word.x + word.width - 1);
  drag(GDK_BUTTON_RELEASE, word.x + word.width + 40);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(grid_cell_rect(g, false, 0, 1).width, width);
  EXPECT_EQ(editorPlace(), place);

  tableOf(*f)->field_list = {2, 1};
  db_view_refresh_fields(*f);
  pump();
  EXPECT_EQ(boxes.size(), 2u);
  ASSERT_NE(browse(*f)->editor(), nullptr);
  EXPECT_EQ(grid_current_field(g), 2);
  const GridRect cell = grid_cell_rect(g, false, 0, 2);
  EXPECT_EQ(editorPlace(), std::pair(cell.x, cell.y));
  EXPECT_NE(editorPlace(), place);

  eval("(11)->(DBCLOSEAREA())");
  press(*f, GDK_KEY_Return);
  EXPECT_EQ(browse(*f)->editor(), nullptr);
  EXPECT_EQ(stored(file, 2, 2), "cold water");
  EXPECT_EQ(stored(file, 2, 1), "voda");
  EXPECT_EQ(boxes.size(), 2u);
}


// The record view's open editor fills its own row: the next field's row
// starts below it, for one line and for more.
TEST_F(TypingInViews, TheRecordViewsEditorStaysInItsRow) {
  std::string file = makeWords("words.dbf", "WORD,V,10:GLOSS,V,10");
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  RecordWindow* v = record(*f);
  gtk_widget_show_all(f->widget());
  for (int lines : {1, 3}) {
    ASSERT_NE(v->editor(), nullptr);
    for (int i = 1; i < lines; ++i) press(*f, GDK_KEY_Return, GDK_CONTROL_MASK);
    GtkWidget* w = v->editor()->widget();
    // Shown and laid out at the row's place.
    for (int i = 0; i < 4000 && gtk_widget_get_allocated_height(w) < lines * v->lineHeight(); ++i) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    lxtest::screenshot(f->widget(), "record_view_editor_" + std::to_string(lines));
    GtkAllocation editor, area;
    gtk_widget_get_allocation(w, &editor);
    gtk_widget_get_allocation(v->drawingArea(), &area);
    EXPECT_GE(editor.height, lines * v->lineHeight()) << lines << " lines";
    EXPECT_LE(editor.y - area.y + editor.height, v->rowHeight(0)) << lines << " lines";
    EXPECT_LE(v->rowHeight(0), editor.height + 1) << lines << " lines: no gap below the editor";
  }
}

// The record view's editor is as high as the lines its text takes on the
// screen, wrapped ones too, and its row is as high as the editor, in any
// row: Down to a field of a long paragraph and a second one, then Up from
// there to a field of one line.
TEST_F(TypingInViews, TheRecordViewsEditorIsAsHighAsItsLinesInAnyRow) {
  std::string paragraph;
  for (int i = 0; i < 12; ++i) paragraph += "a long paragraph of the comment ";
  std::string file =
      makeTable("entries.dbf", "WORD,C,10:GLOSS,C,10:COMMENT,V,10",
                {{"'voda'", "'water'", "'" + paragraph + "'+CHR(13)+CHR(10)+'second paragraph'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  RecordWindow* v = record(*f);
  gtk_widget_show_all(f->widget());
  // Shown and laid out: the editor's place no longer changes.
  auto settled = [&] {
    GtkAllocation last{-1, -1, -1, -1}, now{};
    for (int still = 0, i = 0; still < 50 && i < 5000; ++i) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
      if (!v->editor()) return now;
      gtk_widget_get_allocation(v->editor()->widget(), &now);
      still = now.y == last.y && now.height == last.height ? still + 1 : 0;
      last = now;
    }
    return now;
  };
  settled();
  GtkAllocation area;
  gtk_widget_get_allocation(v->drawingArea(), &area);
  auto rowBottom = [&](int row) {
    int y = 0;
    for (int i = 0; i <= row; ++i) y += v->rowHeight(size_t(i));
    return y;
  };

  press(*f, GDK_KEY_Down);
  press(*f, GDK_KEY_Down);
  ASSERT_EQ(v->currentField(), 3);
  GtkAllocation editor = settled();
  lxtest::screenshot(f->widget(), "record_view_wrapped_editor");
  GtkTextView* text = v->editor()->control().view();
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(gtk_text_view_get_buffer(text), &end);
  int lastY = 0, lastHeight = 0;
  gtk_text_view_get_line_yrange(text, &end, &lastY, &lastHeight);
  ASSERT_GE(lastY, 2 * v->lineHeight()) << "the text wraps to three lines or more";
  EXPECT_GE(gtk_widget_get_allocated_height(GTK_WIDGET(text)), lastY + lastHeight) << "every line shows";
  EXPECT_LE(editor.height, lastY + lastHeight + v->lineHeight()) << "no line more";
  EXPECT_LE(editor.y - area.y + editor.height, rowBottom(2));
  EXPECT_LE(v->rowHeight(2), editor.height + 1) << "no gap below the editor";

  press(*f, GDK_KEY_Up);
  ASSERT_EQ(v->currentField(), 2);
  editor = settled();
  lxtest::screenshot(f->widget(), "record_view_editor_after_up");
  EXPECT_LT(editor.height, 2 * v->lineHeight());
  EXPECT_LE(editor.y - area.y + editor.height, rowBottom(1));
  EXPECT_LE(v->rowHeight(1), editor.height + 1) << "no gap below the editor";
}

// F12 (and Shift+Insert in the grid) paste the copied record as a new
// record before the current one: nothing is overwritten, and the grid
// shows what the disk holds.
TEST_F(TypingInViews, PasteInsertsTheCopiedRecordInEitherView) {
  for (unsigned mode : {lexmere::gui::MODE_BROWSE, lexmere::gui::MODE_RECORD}) {
    for (guint key : {GDK_KEY_F12, GDK_KEY_Insert}) {
      if (key == GDK_KEY_Insert && mode == lexmere::gui::MODE_RECORD) continue;  // the editor's own paste there
      SCOPED_TRACE(std::to_string(mode) + (key == GDK_KEY_F12 ? " F12" : " Shift+Insert"));
      std::string file = makeWords();
      LxFrame* f = open(file, mode);
      ASSERT_NE(f, nullptr);
      DbTable* t = tableOf(*f);
      command(*f, 2262);  // copy record 1
      guint next = mode == lexmere::gui::MODE_BROWSE ? GDK_KEY_Down : GDK_KEY_Page_Down;
      press(*f, next);
      press(*f, next);
      ASSERT_EQ(t->current_record, 3);
      press(*f, key, key == GDK_KEY_Insert ? GDK_SHIFT_MASK : 0);
      EXPECT_EQ(t->record_count, 4);
      EXPECT_EQ(stored(file, 1, 1), "kamen");
      EXPECT_EQ(stored(file, 3, 1), "kamen");
      EXPECT_EQ(stored(file, 4, 1), "zemlja");
      if (BrowseWindow* b = browse(*f)) {
        BrowseGrid& g = b->grid();
        EXPECT_EQ(grid_row_record(g, g.row), t->current_record);
        EXPECT_EQ(t->current_record, 3);
      }
      f->destroy();
      pump();
      eval("LXUSE()");
      g_remove(file.c_str());
      g_remove((dir + "/words.var").c_str());
      g_remove((dir + "/words.inf").c_str());
    }
  }
}

// A filter moves the view to the first record that passes it.
TEST_F(TypingInViews, AFilterMovesToTheFirstRecordThatPasses) {
  std::string file = makeWords();
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  answerDialogs({[](GtkDialog* d) {
    fillItem(d, 0, "GLOSS <> 'stone'");
    pressOk(d);
  }});
  command(*f, 2290);
  DbTable* t = tableOf(*f);
  EXPECT_EQ(t->current_record, 2);
  BrowseGrid& g = browse(*f)->grid();
  EXPECT_EQ(grid_row_record(g, 1), 2);
  EXPECT_EQ(grid_row_record(g, g.row), 2);
}

// Search > Filter: the condition shown again takes the keys (End,
// BackSpace, Home, Delete, Shift+End and typing where the caret stands),
// and an empty condition or .T. removes the filter and its entry in the
// table's metadata, so that the table opens unfiltered again.
TEST_F(TypingInViews, AFilterIsEditedWithTheKeysAndRemoved) {
  std::string file = makeTable("nums.dbf", "GERNUM,N,3:DUTNUM,N,3",
                               {{"1", "1"}, {"2", "3"}, {"4", "4"}, {"5", "6"}, {"7", "8"}});
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  DbTable* t = tableOf(*f);
  auto passing = [](DbTable& table) {
    int n = 0;
    table.select_area();
    for (table.go_top(); !table.eof(); table.skip(1)) ++n;
    return n;
  };
  auto stored = [&] {
    std::ifstream in(dir + "/nums.inf");
    std::string line, found;
    while (std::getline(in, line))
      if (line.rfind("filter", 0) == 0) found = line.substr(0, line.find('\r'));
    return found;
  };
  // Keys pressed in the Filter dialog, then Return.
  auto filter = [&](std::function<void(GtkWidget*)> keys) {
    answerDialogs({[keys](GtkDialog* d) {
      GtkWidget* w = GTK_WIDGET(d);
      keys(w);
      lxtest::pressKey(w, GDK_KEY_Return);
    }});
    command(*f, 2290);
  };
  auto repeat = [](GtkWidget* w, guint key, int n, guint state = 0) {
    for (int i = 0; i < n; ++i) lxtest::pressKey(w, key, state);
  };
  filter([](GtkWidget* w) { lxtest::typeKeys(w, "GERNUM <> DUTNUM"); });
  EXPECT_EQ(passing(*t), 3);
  EXPECT_EQ(stored(), "filter = GERNUM <> DUTNUM");
  filter([&](GtkWidget* w) {
    lxtest::pressKey(w, GDK_KEY_End);
    repeat(w, GDK_KEY_BackSpace, 6);
    lxtest::typeKeys(w, "4");
  });
  EXPECT_EQ(stored(), "filter = GERNUM <> 4");
  EXPECT_EQ(passing(*t), 4);
  filter([&](GtkWidget* w) {
    lxtest::pressKey(w, GDK_KEY_Home);
    repeat(w, GDK_KEY_Delete, 3);
    lxtest::typeKeys(w, "DUT");
  });
  EXPECT_EQ(stored(), "filter = DUTNUM <> 4");
  // All of it selected and deleted: no filter.
  filter([](GtkWidget* w) {
    lxtest::pressKey(w, GDK_KEY_Home);
    lxtest::pressKey(w, GDK_KEY_End, GDK_SHIFT_MASK);
    lxtest::pressKey(w, GDK_KEY_Delete);
  });
  EXPECT_FALSE(t->filter.has_value());
  EXPECT_EQ(passing(*t), 5);
  EXPECT_EQ(stored(), "");
  // .T. typed over a condition: no filter either.
  filter([](GtkWidget* w) { lxtest::typeKeys(w, "GERNUM > 4"); });
  EXPECT_EQ(passing(*t), 2);
  filter([](GtkWidget* w) {
    lxtest::pressKey(w, GDK_KEY_Home);
    lxtest::pressKey(w, GDK_KEY_End, GDK_SHIFT_MASK);
    lxtest::typeKeys(w, ".T.");
  });
  EXPECT_FALSE(t->filter.has_value());
  EXPECT_EQ(stored(), "");
  EXPECT_TRUE(boxes.empty());
  // Opened again, the table shows every record.
  f->destroy();
  pump();
  f = lexmere::gui::frameOpenFile(nullptr, file, lexmere::gui::MODE_BROWSE, 0, 0);
  pump();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(tableOf(*f)->filter.has_value());
  EXPECT_EQ(passing(*tableOf(*f)), 5);
}

// A filter kept in the table's metadata: a table saved on a record the
// filter rejects opens on the first record that passes, as Filter moves
// there, and not on a row the filtered view would never show.
TEST_F(TypingInViews, AStoredFilterOpensOnTheFirstRecordThatPasses) {
  std::string file = makeWords();
  eval("LXUSE('" + file + "', '', 1), LXFILTER(\"GLOSS <> 'stone'\"), DBCLEARFILTER(), DBGOTO(1), LXUSE()");
  LxFrame* f = lexmere::gui::frameOpenFile(nullptr, file, lexmere::gui::MODE_BROWSE, 0, 0);
  pump();
  ASSERT_NE(f, nullptr);
  DbTable* t = tableOf(*f);
  ASSERT_TRUE(t->filter.has_value());
  EXPECT_EQ(t->current_record, 2);
  BrowseGrid& g = browse(*f)->grid();
  EXPECT_EQ(grid_row_record(g, 1), 2);
  EXPECT_EQ(grid_row_record(g, g.row), 2);
}

// A link written with the Link dialog (Ctrl+[) into a short character
// field: one that does not fit is refused with the "too long" message and
// the field keeps its text; one that fits is stored whole, and taking it
// off again leaves the plain word.
TEST_F(TypingInViews, ALinkIsWrittenWholeOrNotAtAllAndRemovedWhole) {
  shell::cfg_set(shell::CFG_LOOKUP, xb::Item::array({xb::Item::array({xb::Item::string(dir + "/roots.dbf"),
                                                                      xb::Item::string("WORD")})}));
  std::string file = makeTable("words.dbf", "WORD,C,7:GLOSS,C,14", {{"'all'", "'all'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto chooseGlobal = [](GtkDialog* d) {
    GtkWidget* combo = nullptr;
    std::function<void(GtkWidget*)> find = [&](GtkWidget* w) {
      if (!combo && GTK_IS_COMBO_BOX_TEXT(w)) combo = w;
      if (GTK_IS_CONTAINER(w)) gtk_container_foreach(GTK_CONTAINER(w), [](GtkWidget* c, gpointer f) {
          (*static_cast<std::function<void(GtkWidget*)>*>(f))(c);
        }, &find);
    };
    find(GTK_WIDGET(d));
    ASSERT_NE(combo, nullptr);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    gtk_dialog_response(d, GTK_RESPONSE_OK);
  };
  // WORD holds 7 characters: "\XA", "all" and "\x" do not fit.
  RecordWindow* v = record(*f);
  v->editor()->control().setSelection(0, 3);
  answerDialogs({chooseGlobal, lxtest::pressButton(GTK_RESPONSE_OK)});
  press(*f, GDK_KEY_bracketleft, GDK_CONTROL_MASK);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].second.find("too long"), std::string::npos);
  EXPECT_EQ(storedField(file, 1, 1), "all");
  EXPECT_EQ(lexmere::text::lxm_to_utf8(v->editor()->markup()).substr(0, 3), "all");
  // GLOSS holds 14: the link is written, then taken off.
  press(*f, GDK_KEY_Down);
  ASSERT_EQ(v->currentField(), 2);
  v->editor()->control().setSelection(0, 3);
  answerDialogs({chooseGlobal});
  press(*f, GDK_KEY_bracketleft, GDK_CONTROL_MASK);
  EXPECT_EQ(storedField(file, 1, 2), "\\XAall\\x");
  v->editor()->control().setCaret(1);
  answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});  // Apply stays off: the codes go
  press(*f, GDK_KEY_bracketleft, GDK_CONTROL_MASK);
  EXPECT_EQ(storedField(file, 1, 2), "all");
}

// Undo and Undo all are the way back from a text that is too long: they
// are let through while the editor refuses to close.
TEST_F(TypingInViews, UndoWorksWhileTheTextIsTooLong) {
  std::string file = makeWords("words.dbf", "WORD,C,5:GLOSS,C,5");
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  typeTooLong(*f, "xy", GDK_KEY_Return);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_NE(browse(*f)->editor(), nullptr);
  command(*f, 2300);  // Format > Undo all
  EXPECT_EQ(browse(*f)->editor()->markup(), "kamen");
  type(*f, "z");
  answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});
  press(*f, GDK_KEY_Return);
  ASSERT_EQ(boxes.size(), 2u);
  press(*f, GDK_KEY_z, GDK_CONTROL_MASK);
  press(*f, GDK_KEY_Return);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(browse(*f)->editor(), nullptr);
  EXPECT_EQ(stored(file, 1, 1), "kamen");
}

// A left click on a link in an open field editor opens the linked record
// in a record window.
TEST_F(TypingInViews, AClickOnALinkInTheEditorOpensTheLinkedRecord) {
  std::string roots = makeTable("roots.dbf", "WORD,C,10", {{"'*kem'"}, {"'*wed'"}, {"'*dhghem'"}});
  shell::cfg_set(shell::CFG_LOOKUP,
                 xb::Item::array({xb::Item::array({xb::Item::string(roots), xb::Item::string("WORD")})}));
  std::string file = makeTable("words.dbf", "WORD,C,10:ROOT,V,10", {{"'voda'", "'see \\XA<2>wed\\x'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  press(*f, GDK_KEY_Down);
  RecordWindow* v = record(*f);
  ASSERT_EQ(v->currentField(), 2);
  lxtest::screenshot(f->widget(), "link_click");
  clickLink(*f, v->editor()->control());
  LxFrame* opened = frameOpenedOn(*f, "roots.dbf");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->mode, lexmere::gui::MODE_RECORD);
  EXPECT_EQ(tableOf(*opened)->current_record, 2);
}

// A click on a link in a field other than the current one follows it at
// once: the record view's editor opens there and takes the same click,
// where the first click used to open the editor only.
TEST_F(TypingInViews, OneClickOnALinkInAnotherFieldFollowsIt) {
  makeTable("wordlist.dbf", "NUMBER,N,4:WORD,C,12", {{"1", "'fire'"}, {"2", "'stone'"}, {"3", "'water'"}});
  std::string file = makeTable("slavet.dbf", "WORD,C,10:COMMENT,V,10",
                               {{"'voda'", "'Lith. vanduo, cf. \\X<wordlist>water\\x.'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  gtk_widget_show_all(f->widget());
  RecordWindow* v = record(*f);
  // Where the link's letters stand: found in the editor of its row, which
  // lies over the row's painting.
  press(*f, GDK_KEY_Down);
  ASSERT_EQ(v->currentField(), 2);
  textgui::RichEdit& c = v->editor()->control();
  GtkTextView* text = c.view();
  for (int i = 0; i < 4000 && gtk_widget_get_allocated_width(GTK_WIDGET(text)) < 50; ++i) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  std::optional<std::pair<long, long>> link;
  for (long k = 0; k < c.length() && !link; ++k) {
    c.setCaret(k);
    link = c.linkRange();
  }
  ASSERT_TRUE(link);
  // A letter of it that is shown (its head is hidden).
  GdkRectangle place{};
  for (long k = link->first; k < link->second && place.width == 0; ++k) {
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(text), &it, int(k));
    gtk_text_view_get_iter_location(text, &it, &place);
  }
  ASSERT_GT(place.width, 0);
  int wx = 0, wy = 0;
  gtk_text_view_buffer_to_window_coords(text, GTK_TEXT_WINDOW_WIDGET, place.x + place.width / 2,
                                        place.y + place.height / 2, &wx, &wy);
  // The view's drawing area, under the editors.
  GtkWidget* area = nullptr;
  std::function<void(GtkWidget*)> find = [&](GtkWidget* w) {
    if (GTK_IS_DRAWING_AREA(w) && !area) area = w;
    if (GTK_IS_CONTAINER(w))
      gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* child, gpointer f) { (*static_cast<std::function<void(GtkWidget*)>*>(f))(child); }, &find);
  };
  find(v->widget());
  ASSERT_NE(area, nullptr);
  int ax = 0, ay = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(GTK_WIDGET(text), area, wx, wy, &ax, &ay));
  press(*f, GDK_KEY_Up);
  ASSERT_EQ(v->currentField(), 1);
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(type);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
    e->button.x = ax;
    e->button.y = ay;
    e->button.button = 1;
    e->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gdk_event_put(e);
    gdk_event_free(e);
  }
  LxFrame* opened = frameOpenedOn(*f, "wordlist.dbf");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(tableOf(*opened)->current_record, 3);
  EXPECT_TRUE(boxes.empty());
}

// A link to a table by name, "\X<wordlist>water\x": a click on it in the
// record view's field editor, or in the grid's cell editor, opens the
// word list in a record view on the record that holds "water".
TEST_F(TypingInViews, AClickOnALinkToATableOpensItOnTheLinkText) {
  makeTable("wordlist.dbf", "NUMBER,N,4:WORD,C,12", {{"1", "'fire'"}, {"2", "'stone'"}, {"3", "'water'"}});
  std::string file = makeTable("slavet.dbf", "WORD,C,10:COMMENT,V,10",
                               {{"'voda'", "'Lith. vanduo, cf. \\X<wordlist>water\\x.'"}});
  for (unsigned mode : {lexmere::gui::MODE_RECORD, lexmere::gui::MODE_BROWSE}) {
    SCOPED_TRACE(mode == lexmere::gui::MODE_BROWSE ? "grid" : "record view");
    LxFrame* f = open(file, mode);
    ASSERT_NE(f, nullptr);
    textgui::RichEdit* c = nullptr;
    if (mode == lexmere::gui::MODE_RECORD) {
      press(*f, GDK_KEY_Down);
      ASSERT_EQ(record(*f)->currentField(), 2);
      c = &record(*f)->editor()->control();
    } else {
      press(*f, GDK_KEY_Right);
      press(*f, GDK_KEY_Return);
      ASSERT_NE(browse(*f)->editor(), nullptr);
      c = &browse(*f)->editor()->control();
    }
    clickLink(*f, *c);
    LxFrame* opened = frameOpenedOn(*f, "wordlist.dbf");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->mode, lexmere::gui::MODE_RECORD);
    EXPECT_EQ(tableOf(*opened)->current_record, 3);
    EXPECT_TRUE(boxes.empty());
    opened->destroy();
    f->destroy();
    pump();
  }
}

// Count and Sum answer in boxes with their titles; Replace first names the
// fields it will replace.
TEST_F(TypingInViews, AssistBoxesSayWhatTheyAre) {
  std::string file = makeTable("words.dbf", "WORD,C,10:NUM,N,5", {{"'kamen'", "2"}, {"'voda'", "3"}});
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  auto fill = [](std::vector<std::string> texts) {
    return [texts](GtkDialog* d) {
      for (size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty()) fillItem(d, int(i), texts[i]);
      pressOk(d);
    };
  };
  answerDialogs({fill({""}), lxtest::pressButton(GTK_RESPONSE_OK)});
  command(*f, 2333);
  answerDialogs({fill({"", "NUM"}), lxtest::pressButton(GTK_RESPONSE_OK)});
  command(*f, 2347);
  answerDialogs({fill({"WORD", "ALL", ".T.", "", "UPPER(WORD)"}), lxtest::pressButton(GTK_RESPONSE_OK)});
  command(*f, 2345);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].first, "Count result");
  EXPECT_EQ(boxes[1].first, "Sum result");
  EXPECT_EQ(boxes[1].second, "5");
  EXPECT_EQ(boxes[2].first, "Replace field contents");
  EXPECT_EQ(boxes[2].second, "WORD");
  EXPECT_EQ(stored(file, 2, 1), "VODA");
}

// The structure editor's cells with the keyboard: Delete on a cell types
// nothing into it; a cell opened by typing or by Enter holds its value
// selected, so what is typed replaces it; in an open cell Delete deletes
// the character after the caret. The new structure reaches the disk.
TEST_F(TypingInViews, TheStructureEditorsCellsTakeDeleteAndReplaceTheirValue) {
  shell::cfg_set(shell::CFG_TYPING_EDITS, xb::Item::logical(true));  // as the program's defaults have it
  std::string file = makeWords("words.dbf", "WORD,C,12:GLOSS,C,20");
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  command(*f, lexmere::gui::ID_FILE_STRUCTURE);
  LxFrame* editor = nullptr;
  for (auto& g : lexmere::gui::frames::all())
    if (g->mode == lexmere::gui::MODE_STRUCTURE) editor = g.get();
  ASSERT_NE(editor, nullptr);
  lexmere::gui::frames::setActive(editor);
  // Row 1, FIELD_NAME "WORD": Delete, then a new name typed over it.
  press(*editor, GDK_KEY_Delete);
  EXPECT_EQ(browse(*editor)->editor(), nullptr);
  type(*editor, "LEMMA");
  press(*editor, GDK_KEY_Return);
  // Row 2, "GLOSS": Enter, Home, Delete, then a letter before the rest.
  press(*editor, GDK_KEY_Down);
  press(*editor, GDK_KEY_Return);
  press(*editor, GDK_KEY_Home);
  press(*editor, GDK_KEY_Delete);
  type(*editor, "F");
  press(*editor, GDK_KEY_Return);
  // Its FIELD_LEN (the fourth column) typed over: 20 becomes 40.
  for (int i = 0; i < 3; ++i) press(*editor, GDK_KEY_Right);
  press(*editor, GDK_KEY_Delete);
  type(*editor, "40");
  press(*editor, GDK_KEY_Return);
  EXPECT_TRUE(boxes.empty()) << boxes[0].second;
  answerDialogs({lxtest::pressButton(xb::ID_YES)});
  command(*editor, lexmere::gui::ID_EXIT);
  pump();
  eval("DBCLOSEALL()");
  eval("LXUSE('" + file + "', '', 1, .T.)");
  EXPECT_EQ(eval("FIELDNAME(1) + '/' + FIELDNAME(2) + '/' + STR(FIELDLEN(2), 2)").asString(), "LEMMA/FLOSS/40");
  eval("DBCLOSEALL()");
  EXPECT_EQ(stored(file, 2, 2), "water");
}

}  // namespace
}  // namespace lexmere::dbwin::gui
