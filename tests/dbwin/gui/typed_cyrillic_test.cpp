// Cyrillic typed into a V field of the record view, with the font-0 table
// the program ships: through the program's built-in keyboard layout (right
// Shift, then the keys of a Russian keyboard) and through a key event that
// carries the letter itself (the desktop's own layout or an input method).
// The table then holds the legacy code page's bytes, the editor shows
// Cyrillic, and the Russian analyser reads the word.
#include <gdk/gdkkeysyms.h>

#include "analyser_fixture.h"
#include "database_frames_fixture.h"
#include "dbwin/gui/browse_window.h"
#include "dbwin/gui/record_window.h"
#include "key_events.h"
#include "shell/cfg_slots.h"
#include "shell/keyboard_file.h"
#include "shell/keyboard_layouts.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/gui/rich_edit.h"

namespace lexmere::dbwin::gui {
namespace {

namespace sh = lexmere::shell;
using lexmere::gui::LxFrame;

class TypedCyrillic : public test::DatabaseFrames {
 protected:
  void SetUp() override {
    DatabaseFrames::SetUp();
    if (IsSkipped()) return;
    text::encoding_registry_rebuild(xb::makeArray({xb::makeArray(
        {xb::str(LEXMERE_SOURCE_DIR "/src/text/convert/standard.lst"), xb::str("Times New Roman Lxm")})}));
    sh::kbd_reset();
    sh::kbd_table_alloc();
    sh::kbd_read_layouts(dir + "/no-layout-file.str");  // the built-in layout
    ASSERT_TRUE(lang::test::useLexiconForTheProcess());
  }
  void TearDown() override {
    if (!IsSkipped()) {
      sh::kbd_reset();
      text::encoding_free();
    }
    DatabaseFrames::TearDown();
  }

  // A key pressed and released in the frame's window.
  static void key(LxFrame& f, guint keyval, guint16 x11Code, guint stateWhileDown = 0) {
    lxtest::putKeyEvent(f.widget(), GDK_KEY_PRESS, keyval, x11Code, 0);
    lxtest::putKeyEvent(f.widget(), GDK_KEY_RELEASE, keyval, x11Code, stateWhileDown);
    pump();
  }
  static std::string shown(textgui::RichEdit& c) {
    GtkTextIter s, e;
    gtk_text_buffer_get_bounds(c.buffer(), &s, &e);
    gchar* t = gtk_text_buffer_get_text(c.buffer(), &s, &e, FALSE);
    std::string out = t;
    g_free(t);
    return out;
  }
  static std::string hexOf(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
      char h[4];
      std::snprintf(h, sizeof h, "%s%02X", out.empty() ? "" : " ", b);
      out += h;
    }
    return out;
  }
};

TEST_F(TypedCyrillic, BuiltInLayoutAndLetterKeysStoreTheLegacyBytesThatTheAnalyserReads) {
  const std::string file = makeTable("words.dbf", "WORD,V,10:GLOSS,C,10", {{"''", "'house'"}, {"''", "'brother'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);

  // Record 1: right Shift alone switches to the Russian state; the keys
  // l, j, v (X key codes 46, 44, 55) are д, о, м there.
  ASSERT_TRUE(r->gotoField(1));
  pump();
  ASSERT_NE(r->editor(), nullptr);
  gtk_widget_grab_focus(GTK_WIDGET(r->editor()->control().view()));
  key(*f, GDK_KEY_Shift_R, 62, GDK_SHIFT_MASK);
  EXPECT_EQ(f->statusPart(3), "RS 0");
  key(*f, GDK_KEY_l, 46);
  key(*f, GDK_KEY_j, 44);
  key(*f, GDK_KEY_v, 55);
  EXPECT_EQ(shown(r->editor()->control()), "дом");
  r->storePending();
  pump();
  EXPECT_EQ(hexOf(storedField(file, 1, 1)), "A4 AE AC");

  // Record 2: letters that come as themselves, from no key of the US
  // keyboard, pass the remapping.
  key(*f, GDK_KEY_Shift_L, 50, GDK_SHIFT_MASK);
  DbTable* t = tableOf(*f);
  ASSERT_NE(t, nullptr);
  t->select_area();
  t->go_to(2);
  t->current_record = 2;
  ui::send(f->view, ui::kMsgAppTableChanged, 0, 0);
  pump();
  ASSERT_TRUE(r->gotoField(1));
  pump();
  ASSERT_NE(r->editor(), nullptr);
  gtk_widget_grab_focus(GTK_WIDGET(r->editor()->control().view()));
  for (guint k : {GDK_KEY_Cyrillic_be, GDK_KEY_Cyrillic_er, GDK_KEY_Cyrillic_a, GDK_KEY_Cyrillic_te}) key(*f, k, 0);
  EXPECT_EQ(shown(r->editor()->control()), "брат");
  r->storePending();
  pump();
  EXPECT_EQ(hexOf(storedField(file, 2, 1)), "A1 E0 A0 E2");

  // The stored words read as Cyrillic and the analyser knows them.
  eval("LXUSE('" + file + "', '', 11)");
  for (int rec : {1, 2}) {
    SCOPED_TRACE(rec);
    eval("(11)->(DBGOTO(" + std::to_string(rec) + "))");
    EXPECT_EQ(eval("UTF8(TRIM((11)->WORD))").asString(), rec == 1 ? "дом" : "брат");
    EXPECT_TRUE(eval("RMORPH(TRIM((11)->WORD))").asLogical());
  }
  eval("(11)->(DBCLOSEAREA())");
}

// A grid cell that is only selected (as after a click) opens its editor on
// the first key: that key goes through the layout like the keys after it.
// Right Shift, then d t n t h (X key codes 40, 28, 57, 28, 43): "ветер".
TEST_F(TypedCyrillic, TheKeyThatOpensTheCellEditorGoesThroughTheLayout) {
  sh::cfg_set(sh::CFG_TYPING_EDITS, xb::lgc(true));  // a typed key opens the cell's editor
  const std::string file = makeTable("words.dbf", "WORD,V,10:GLOSS,C,10", {{"''", "'house'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  auto* b = dynamic_cast<BrowseWindow*>(f->view.lock().get());
  ASSERT_NE(b, nullptr);
  // The grid has the keyboard, its first cell chosen, as after a click.
  gtk_widget_grab_focus(b->drawingArea());
  pump();
  ASSERT_EQ(b->editor(), nullptr);
  key(*f, GDK_KEY_Shift_R, 62, GDK_SHIFT_MASK);
  EXPECT_EQ(f->statusPart(3), "RS 0");
  const std::pair<guint, guint16> keys[] = {{GDK_KEY_d, 40}, {GDK_KEY_t, 28}, {GDK_KEY_n, 57}, {GDK_KEY_t, 28}, {GDK_KEY_h, 43}};
  for (auto [keyval, code] : keys) key(*f, keyval, code);
  ASSERT_NE(b->editor(), nullptr);
  key(*f, GDK_KEY_Return, 36);
  EXPECT_EQ(b->editor(), nullptr);
  EXPECT_EQ(hexOf(storedField(file, 1, 1)), "A2 A5 E2 A5 E0");
}

// Alt with the digit of a layout the table does not hold (only the built-in
// layout 0 is there) is ignored: the state and its label stay, and the
// keys still type Cyrillic after a right Shift tap.
TEST_F(TypedCyrillic, AltWithTheDigitOfAMissingLayoutKeepsTheLayoutInForce) {
  const std::string file = makeTable("words.dbf", "WORD,V,10:GLOSS,C,10", {{"''", "'house'"}});
  LxFrame* f = open(file, lexmere::gui::MODE_RECORD);
  ASSERT_NE(f, nullptr);
  auto* r = dynamic_cast<RecordWindow*>(f->view.lock().get());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->gotoField(1));
  pump();
  ASSERT_NE(r->editor(), nullptr);
  gtk_widget_grab_focus(GTK_WIDGET(r->editor()->control().view()));
  // Alt held, a digit (X key codes 11 and 10 for 2 and 1), Alt let go.
  auto altDigit = [&](guint keyval, guint16 code) {
    lxtest::putKeyEvent(f->widget(), GDK_KEY_PRESS, GDK_KEY_Alt_L, 64, 0);
    lxtest::putKeyEvent(f->widget(), GDK_KEY_PRESS, keyval, code, GDK_MOD1_MASK);
    lxtest::putKeyEvent(f->widget(), GDK_KEY_RELEASE, keyval, code, GDK_MOD1_MASK);
    lxtest::putKeyEvent(f->widget(), GDK_KEY_RELEASE, GDK_KEY_Alt_L, 64, GDK_MOD1_MASK);
    pump();
  };
  altDigit(GDK_KEY_2, 11);
  EXPECT_EQ(f->statusPart(3), "LS 0");
  altDigit(GDK_KEY_1, 10);
  EXPECT_EQ(f->statusPart(3), "LS 0");
  key(*f, GDK_KEY_Shift_R, 62, GDK_SHIFT_MASK);
  EXPECT_EQ(f->statusPart(3), "RS 0");
  altDigit(GDK_KEY_2, 11);
  EXPECT_EQ(f->statusPart(3), "RS 0");
  key(*f, GDK_KEY_l, 46);
  key(*f, GDK_KEY_j, 44);
  key(*f, GDK_KEY_v, 55);
  EXPECT_EQ(shown(r->editor()->control()), "дом");
  r->storePending();
  pump();
  EXPECT_EQ(hexOf(storedField(file, 1, 1)), "A4 AE AC");
}

}  // namespace
}  // namespace lexmere::dbwin::gui
