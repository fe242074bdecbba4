// The pinyin input band of a text frame: numbers and readings typed in its
// field become CJK characters in the editor, through a reading table (DBF
// and index) and a code table the test makes.
#include <gtest/gtest.h>

#include "key_events.h"
#include "runtime/core/macro.h"
#include "shell/cfg_slots.h"
#include "shell/keyboard_layouts.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/gui/input_band.h"
#include "text/gui/rich_edit_impl.h"
#include "text_window_fixture.h"
#include "ui/keys.h"

namespace lexmere::text::testing {
namespace {

using textgui::InputBand;

// X key codes of the PC keyboard.
constexpr guint16 kKeyCode1 = 10, kKeyCodeReturn = 36, kKeyCodeEscape = 9;

class InputBandTest : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    if (IsSkipped()) return;
    register_program_functions();
    // The reading table: U+4E2D is 0xB0CE in the test's code table.
    const std::string dbf = temp("gb.dbf");
    eval("DBCREATE('" + dbf + "', {{'READING','C',8,0},{'CHARACTER','C',4,0}}, 'DBFNTX')");
    eval("DBUSEAREA(.T., 'DBFNTX', '" + dbf + "', 'R', .F.)");
    const char* rows[][2] = {{"ZHONG1", "\xB0\xCE"}, {"ZHONG1", "\x01\xB0\xCF"}, {"ZHONG3", "\xB0\xD0"},
                             {"ZHONG4", "\xB0\xD1"}, {"ZHU1", "\xB0\xD2"}};
    for (auto& row : rows)
      eval(std::string("DBAPPEND(), FIELDPUT(1, '") + row[0] + "'), FIELDPUT(2, '" + row[1] + "')");
    eval("ORDCREATE('" + temp("gb.ntx") + "', , 'UPPER(READING)')");
    eval("DBCLOSEAREA()");
    write_cjk_table(temp("gb.tbl"), 52992 * 2);
    eval("CFG := ARRAY(35)");
    xb::Item fonts = xb::makeArray({
        font_entry({xb::str(fixture("legacy.lst")), xb::str("Lexmere Legacy")}),
        font_entry({xb::num(1), xb::str(temp("gb.tbl")), xb::str("Lexmere Song"), xb::str(dbf), xb::str("gb")}),
    });
    shell::cfg_set(shell::CFG_FONTS, fonts);
    encoding_registry_rebuild(fonts);
    shell::kbd_reset();
    textgui::imeResetFrequencies();
    path_ = write("cjk.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}}");
  }
  void TearDown() override {
    if (!IsSkipped()) eval("DBCLOSEALL()");
    TextWindowTest::TearDown();
  }
  static xb::Item eval(const std::string& text) { return xb::macro::eval(text); }

  // The band of a frame showing an empty RTF text, started by the editor's
  // command 2318.
  InputBand* start() {
    editor_ = open(path_, 0);
    if (!editor_) return nullptr;
    editor_->control().command(2318);
    pump();
    InputBand* band = InputBand::of(*frame_);
    if (band) {
      EXPECT_TRUE(band->active());
    }
    return band;
  }
  void type(InputBand& band, const char* text) {
    gtk_entry_set_text(band.fieldEntry(), text);
    pump();
  }
  // A key pressed in the frame window, through the program's dispatch.
  void press(guint keyval, guint16 code) {
    lxtest::putKeyEvent(frame_->widget(), GDK_KEY_PRESS, keyval, code, 0);
    lxtest::putKeyEvent(frame_->widget(), GDK_KEY_RELEASE, keyval, code, 0);
    pump();
  }
  std::string typed() { return editor_->control().chars(0, -1); }
  GtkWidget* focusWidget() { return gtk_window_get_focus(GTK_WINDOW(frame_->widget())); }

  std::string path_;
  textgui::TextWindow* editor_ = nullptr;
};

TEST_F(InputBandTest, ANumberTypedAndEnterInsertsThatCharacterInTheCjkFont) {
  InputBand* band = start();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->widget() ? gtk_widget_get_allocated_width(band->widget()) >= textgui::kImeWidth - 1 : false, true);
  EXPECT_EQ(focusWidget(), GTK_WIDGET(band->fieldEntry()));
  // Typed key by key into the focused field, Enter ends.
  for (const char c : std::string("20013")) press(GDK_KEY_0 + (c - '0'), c == '0' ? 19 : kKeyCode1 + (c - '1'));
  EXPECT_EQ(band->fieldText(), "20013");
  press(GDK_KEY_Return, kKeyCodeReturn);
  EXPECT_EQ(typed(), "\u4E2D");
  // In the CJK font: the marked-up text holds the mode's two-byte code.
  EXPECT_EQ(hex(editor_->control().markup()), hex("\x01\xB0\xCE"));
  EXPECT_EQ(focusWidget(), GTK_WIDGET(band->fieldEntry()));  // the field stays for the next one
  // Esc: nothing typed, the editor has the focus back.
  press(GDK_KEY_Escape, kKeyCodeEscape);
  EXPECT_EQ(typed(), "\u4E2D");
  EXPECT_EQ(focusWidget(), GTK_WIDGET(editor_->control().view()));
  EXPECT_FALSE(band->active());
}

TEST_F(InputBandTest, ReadingsWithoutACharacterAndNumbersThatAreNoCodePointInsertNothing) {
  InputBand* band = start();
  ASSERT_NE(band, nullptr);
  for (const char* text : {"xyz", "1114112", "55296", "0", ""}) {
    type(*band, text);
    EXPECT_TRUE(band->fieldKey(ui::VK_RETURN, 0)) << text;
    EXPECT_EQ(typed(), "") << text;
  }
  EXPECT_TRUE(textgui::imeFrequentCharacters().empty());
}

TEST_F(InputBandTest, AReadingListsItsTonesAndEnterTakesTheFirst) {
  InputBand* band = start();
  ASSERT_NE(band, nullptr);
  type(*band, "zhong1");
  band->fillCandidates();
  EXPECT_EQ(band->candidates(), (std::vector<char32_t>{0x4E2D, 0x4E2E}));
  EXPECT_EQ(band->fieldText(), "zhong1");
  type(*band, "zhong");
  band->fillCandidates();
  EXPECT_EQ(band->candidates(), (std::vector<char32_t>{0x4E2D, 0x4E2E, 0x4E2F, 0x4E30}));
  type(*band, "20013");
  band->fillCandidates();
  EXPECT_EQ(band->candidates(), (std::vector<char32_t>{0x4E2D}));
  type(*band, "zhong4");
  band->fieldKey(ui::VK_RETURN, 0);
  EXPECT_EQ(typed(), "\u4E30");
  // Opening the list fills it; typing closes it. A candidate chosen from
  // the list is typed, and the reading stays.
  type(*band, "zhong");
  g_signal_emit_by_name(band->field(), "popup");
  pump();
  GtkTreeModel* model = gtk_combo_box_get_model(band->field());
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 4);
  int at = 5;
  gtk_editable_insert_text(GTK_EDITABLE(band->fieldEntry()), "1", 1, &at);
  pump();
  gboolean shown = TRUE;
  g_object_get(band->field(), "popup-shown", &shown, nullptr);
  EXPECT_FALSE(shown);
  type(*band, "zhong");
  g_signal_emit_by_name(band->field(), "popup");
  pump();
  gtk_combo_box_set_active(band->field(), 1);
  pump();
  EXPECT_EQ(typed(), "\u4E30\u4E2E");
  EXPECT_EQ(band->fieldText(), "zhong");
  EXPECT_TRUE(band->candidates().empty());
}

TEST_F(InputBandTest, TheMouseOpensTheListWhileItIsEmptyAndChoosesFromIt) {
  // The list is filled only as it opens, so its button must take a click
  // while nothing is listed yet, and again after a choice has emptied it;
  // the click must leave the band started.
  InputBand* band = start();
  ASSERT_NE(band, nullptr);
  GtkWidget* button = band->listButton();
  ASSERT_NE(button, nullptr);
  for (int round = 0; round < 2; ++round) {
    type(*band, "20013");
    EXPECT_TRUE(gtk_widget_is_sensitive(button)) << round;
    EXPECT_FALSE(gtk_widget_get_focus_on_click(button)) << round;
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    press->button.button = GDK_BUTTON_PRIMARY;
    press->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(button)));
    gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(button, press);
    gdk_event_free(press);
    pump();
    EXPECT_EQ(band->candidates(), (std::vector<char32_t>{0x4E2D})) << round;
    gtk_combo_box_set_active(band->field(), 0);
    pump();
    EXPECT_TRUE(band->candidates().empty()) << round;
    EXPECT_TRUE(band->active()) << round;
  }
  EXPECT_EQ(typed(), "\u4E2D\u4E2D");
}

TEST_F(InputBandTest, AnEmptyFieldListsTheCharactersTypedMostOften) {
  InputBand* band = start();
  ASSERT_NE(band, nullptr);
  for (char32_t c : {U'\u4E2D', U'\u4E30', U'\u4E30', U'\U00020000', U'\U00020000', U'\U00020000'}) band->insertChar(c);
  type(*band, "");
  band->fillCandidates();
  // A character beyond U+FFFF is counted whole.
  EXPECT_EQ(band->candidates(), (std::vector<char32_t>{0x20000, 0x4E30, 0x4E2D}));
}

TEST_F(InputBandTest, FunctionKeysAndTheModeListTakeOnlyModesWithAFont) {
  InputBand* band = start();
  ASSERT_NE(band, nullptr);
  auto activeLabel = [&] {
    gchar* t = gtk_combo_box_text_get_active_text(band->modeList());
    std::string s = t ? t : "";
    g_free(t);
    return s;
  };
  EXPECT_EQ(activeLabel(), "CJK 1");
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(band->modeList()));
  const int entries = gtk_tree_model_iter_n_children(model, nullptr);
  EXPECT_GE(entries, 7);
  // F3: mode 3 has no font, nothing changes.
  EXPECT_TRUE(band->fieldKey(ui::vkF(3), 0));
  EXPECT_EQ(shell::kbd_cjk_mode(), 1);
  EXPECT_EQ(activeLabel(), "CJK 1");
  EXPECT_FALSE(band->fieldKey('A', 0));  // other keys go to the field
  // Choosing a layout in the list gives the editor the focus back.
  gtk_combo_box_set_active(GTK_COMBO_BOX(band->modeList()), 0);
  pump();
  EXPECT_EQ(focusWidget(), GTK_WIDGET(editor_->control().view()));
  EXPECT_FALSE(band->active());
  // "CJK 3" without a font: the list goes back to what is in force.
  gtk_combo_box_set_active(GTK_COMBO_BOX(band->modeList()), entries - 5);
  pump();
  EXPECT_EQ(shell::kbd_cjk_mode(), 1);
  EXPECT_NE(activeLabel(), "CJK 3");
  // "CJK 1" starts the band.
  gtk_combo_box_set_active(GTK_COMBO_BOX(band->modeList()), entries - 7);
  pump();
  EXPECT_TRUE(band->active());
  EXPECT_EQ(focusWidget(), GTK_WIDGET(band->fieldEntry()));
  shell::kbd_reset();
}

TEST_F(InputBandTest, TheIdleFieldShowsTheCharacterInformation) {
  editor_ = open(path_, 0);
  ASSERT_NE(editor_, nullptr);
  InputBand* band = InputBand::of(*frame_);
  ASSERT_NE(band, nullptr);
  EXPECT_FALSE(band->active());
  editor_->control().setMarkup("ab");
  editor_->control().setCaret(0);
  editor_->control().showCharInfo();
  EXPECT_EQ(band->fieldText(), "* Begin of text *");
  band->activate();
  editor_->control().showCharInfo();
  EXPECT_EQ(band->fieldText(), "");
}

}  // namespace
}  // namespace lexmere::text::testing
