// The configuration dialog's window: command 2332, the first page asked
// for, typing into a control and Apply announcing the slot, Esc closing it.
#include "gui_fixture.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/rtl/rtl.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/form_layout.h"
#include "shell/gui/command_ids.h"
#include "shell/gui/config_window.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/startup.h"
#include "ui/event_loop.h"

using namespace lexmere::gui;
namespace sh = lexmere::shell;

namespace {


// Returns the first top-level window that has a configuration dialog model, or nullptr when none
// is open; g_list_free frees only the list, not the windows.
GtkWidget* configWindow() {
  GList* list = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = list; l && !found; l = l->next)
    if (cfgDialogModel(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
  g_list_free(list);
  return found;
}

// Every test starts from a configuration file with FONTSIZEMAX 12 and TOOLBAR ON, read through the
// configuration argument slot. The listener records the number of each slot that is announced.
class ConfigWindow : public lxtest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // A skipped GUI test has no display, so nothing else is set up.
    if (IsSkipped()) return;
    xb::registerRtl();
    sh::register_config_functions();
    sh::init_publics();
    std::string cfg = makeFile("config.str", "FONTSIZEMAX = 12\nTOOLBAR = ON\n");
    // The file must be named in this slot before lxm_read_configuration, which reads from it.
    sh::cfg_set(sh::CFG_CONFIG_ARG, xb::str(cfg));
    sh::lxm_read_configuration(false);
    // The listener captures this, so TearDown removes it before the fixture goes away.
    sh::cfg_set_gui_listener([this](int n) { announced.push_back(n); });
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // A window left open would be the one configWindow finds in the next test.
      if (GtkWidget* w = configWindow()) gtk_widget_destroy(w);
      sh::cfg_set_gui_listener(nullptr);
    }
    GuiTest::TearDown();
  }
  std::vector<int> announced;
};

TEST_F(ConfigWindow, FontSizeAppliedFromTheFontsPage) {
  FramePtr f = frameNew(std::nullopt, false);
  frameCommand(*f, ID_CONFIGURATION, 0, 0);
  GtkWidget* w = configWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "Configuration");
  // The command opens the dialog at its first page.
  EXPECT_EQ(cfgDialogModel(w)->currentPage(), 0u);
  gtk_widget_destroy(w);

  configurationDialog(f.get(), 2);
  w = configWindow();
  ASSERT_NE(w, nullptr);
  sh::CfgDialog* model = cfgDialogModel(w);
  EXPECT_EQ(model->pages()[model->currentPage()].title, "Fonts");
  // Page panels have the ids kCfgFirstPageId plus the page index, and only the current panel is
  // shown.
  GtkWidget* fontsPage = lxtest::findControl(w, sh::kCfgFirstPageId + 2);
  ASSERT_NE(fontsPage, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(fontsPage));
  EXPECT_FALSE(gtk_widget_get_visible(lxtest::findControl(w, sh::kCfgFirstPageId + 1)));

  // The line height at the old size, for comparison after Apply.
  int before = sh::form_line_height(13, int(sh::cfg_get_int(sh::CFG_FONTSIZEMAX)));
  GtkWidget* size = cfgDialogWidget(w, model->controlByKey("fontsizemax")->id);
  ASSERT_TRUE(GTK_IS_ENTRY(size));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(size)), "12");
  gtk_entry_set_text(GTK_ENTRY(size), "18");
  lxtest::screenshot(w, "configuration_fonts");
  // Typing changes only the entry; the slot keeps its value until Apply.
  EXPECT_EQ(sh::cfg_get_int(sh::CFG_FONTSIZEMAX), 12);  // nothing before Apply
  gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, sh::kCfgApplyId)));
  EXPECT_EQ(sh::cfg_get_int(sh::CFG_FONTSIZEMAX), 18);
  EXPECT_NE(std::find(announced.begin(), announced.end(), sh::CFG_FONTSIZEMAX), announced.end());
  EXPECT_GT(sh::form_line_height(13, int(sh::cfg_get_int(sh::CFG_FONTSIZEMAX))), before);

  // Esc closes the window and frees its model.
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free drops a reference to the event's window, so one is taken here.
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
  e->key.keyval = GDK_KEY_Escape;
  gtk_widget_event(w, e);
  gdk_event_free(e);
  // Lets the close run before the window list is checked.
  pump();
  EXPECT_EQ(configWindow(), nullptr);
}

TEST_F(ConfigWindow, ListRowsAreRebuiltWhenAnEntryIsAdded) {
  configurationDialog(nullptr, 4);
  GtkWidget* w = configWindow();
  ASSERT_NE(w, nullptr);
  sh::CfgDialog* model = cfgDialogModel(w);
  // Before Add, the list has no first row.
  EXPECT_EQ(model->controlByKey("lookup[1][1]"), nullptr);
  sh::CfgControl* add = nullptr;
  // The Add button is a child of one of page 4's controls, so the search goes one level down.
  for (sh::CfgControl& c : model->pages()[4].controls)
    for (sh::CfgControl& k : c.children)
      if (k.text == "A&dd a lookup database") add = &k;
  ASSERT_NE(add, nullptr);
  GtkWidget* button = cfgDialogWidget(w, add->id);
  ASSERT_NE(button, nullptr);
  gtk_button_clicked(GTK_BUTTON(button));
  // The rows are rebuilt on the event loop, so the new row's key exists only after pumping.
  pump();
  sh::CfgControl* file = model->controlByKey("lookup[1][1]");
  ASSERT_NE(file, nullptr);
  GtkWidget* entry = cfgDialogWidget(w, file->id);
  ASSERT_TRUE(entry && GTK_IS_ENTRY(entry));
  gtk_entry_set_text(GTK_ENTRY(entry), "/data/roots.dbf");
  gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, sh::kCfgApplyId)));
  // CFG_LOOKUP holds one entry whose first element is the typed path.
  ASSERT_EQ(sh::cfg_get_item(sh::CFG_LOOKUP)->arrayLen(), 1u);
  EXPECT_EQ(sh::cfg_get_item(sh::CFG_LOOKUP)->elements()[0].elements()[0].asString(), "/data/roots.dbf");
  // The widget is looked up again by key, not taken from entry, so the check holds for whichever
  // widget now carries lookup[1][1].
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(cfgDialogWidget(w, model->controlByKey("lookup[1][1]")->id))),
               "/data/roots.dbf");
  lxtest::screenshot(w, "configuration_lookups");
}

// The Fonts page with a font of each kind: no label is cut, and every
// field of the font list shows whole once the page is scrolled to it (a
// list box of its own size showed the first rows only).
TEST_F(ConfigWindow, FontsPageShowsEveryEntry) {
  // One font of each kind: a Windows font, a CJK font and an external font.
  std::string cfg = makeFile("fonts.str",
                             "FONTSIZEMAX = 12\nWINFONT = std.lst, Doulos SIL, Mono\n"
                             "CJK_FONT = 2, gb.tbl, SimSun, gb.dbf, GB2312\nEXTFONT = ext.lst, Extra\n");
  sh::cfg_set(sh::CFG_CONFIG_ARG, xb::str(cfg));
  sh::lxm_read_configuration(false);
  configurationDialog(nullptr, 2);
  GtkWidget* w = configWindow();
  ASSERT_NE(w, nullptr);
  pump();
  lxtest::screenshot(w, "configuration_fonts_list");
  EXPECT_EQ(lxtest::cutLabels(w), std::vector<std::string>{});
  GtkWidget* page = lxtest::findControl(w, sh::kCfgFirstPageId + 2);
  // The Fonts panel wraps its content in a scrolled window, which this test scrolls.
  ASSERT_TRUE(page && GTK_IS_SCROLLED_WINDOW(gtk_bin_get_child(GTK_BIN(page))));
  GtkWidget* pageScroll = gtk_bin_get_child(GTK_BIN(page));
  GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(pageScroll));
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(pageScroll));
  sh::CfgDialog* model = cfgDialogModel(w);
  std::vector<std::string> checked;
  for (const sh::CfgControl& list : model->pages()[2].controls)
    for (const sh::CfgControl& c : list.children) {
      // Only edit fields that have a widget are checked.
      GtkWidget* field = c.cls == sh::CfgClass::Edit ? cfgDialogWidget(w, c.id) : nullptr;
      if (!field) continue;
      checked.push_back(c.key);
      int x = 0, y = 0;
      gtk_widget_translate_coordinates(field, content, 0, 0, &x, &y);
      // Scrolls the field to the top, clamped to upper minus page size; with upper 900, page 400
      // and y 700 the value is 500.
      gtk_adjustment_set_value(adj, std::min(double(y), gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj)));
      pump();
      // The field shows whole when its visible part is as large as its allocation.
      GdkRectangle shown = lxtest::shownPart(field, w);
      EXPECT_EQ(shown.width, gtk_widget_get_allocated_width(field)) << c.key;
      EXPECT_EQ(shown.height, gtk_widget_get_allocated_height(field)) << c.key;
    }
  ASSERT_FALSE(checked.empty());
  EXPECT_EQ(checked.back(), "winfont[3][3]");  // the external font's ranges, last
}

// Legacy byte values in the configuration (the diacritics' codes) reach
// GTK as UTF-8: the dialog opens without a GTK complaint and the content
// box shows the configuration's text.
TEST_F(ConfigWindow, OpensWithoutComplaintOverLegacyBytes) {
  // Bytes above 0x7F in a setting, in the configuration's own encoding.
  std::string cfg = makeFile("legacy.str", "HIGHDIA = \xB1\xDB\xDF\xC4\nLOWDIA = \xDC\nTOOLBAR = ON\n");
  sh::cfg_set(sh::CFG_CONFIG_ARG, xb::str(cfg));
  sh::lxm_read_configuration(false);
  // The log handler is a lambda without captures, so it records complaints through a static vector
  // that is cleared for this test.
  static std::vector<std::string> complaints;
  complaints.clear();
  GLogLevelFlags levels = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
  auto keep = [](const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
    complaints.push_back(std::string(domain ? domain : "") + ": " + message);
  };
  std::vector<guint> handlers;
  for (const char* domain : {"Gtk", "Pango", "GLib"}) handlers.push_back(g_log_set_handler(domain, levels, keep, nullptr));
  FramePtr f = frameNew(std::nullopt, false);
  frameCommand(*f, ID_CONFIGURATION, 0, 0);
  pump();
  const char* domains[] = {"Gtk", "Pango", "GLib"};
  // Handlers are removed per domain in the order they were added, so each id goes back to its own
  // domain.
  for (size_t i = 0; i < handlers.size(); ++i) g_log_remove_handler(domains[i], handlers[i]);
  GtkWidget* w = configWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(complaints, std::vector<std::string>{});
  sh::CfgDialog* model = cfgDialogModel(w);
  GtkWidget* content = cfgDialogWidget(w, model->controlByKey("_CONTENT")->id);
  ASSERT_TRUE(content && GTK_IS_TEXT_VIEW(content));
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(content));
  GtkTextIter from, to;
  gtk_text_buffer_get_bounds(b, &from, &to);
  gchar* shown = gtk_text_buffer_get_text(b, &from, &to, FALSE);
  // Each legacy byte appears as the code point of the same value, such as 0xB1 as U+00B1.
  EXPECT_NE(std::string(shown).find("HIGHDIA = \u00B1\u00DB\u00DF\u00C4"), std::string::npos) << shown;
  EXPECT_NE(std::string(shown).find("TOOLBAR = ON"), std::string::npos) << shown;
  g_free(shown);
  // An edit gives back the legacy bytes as they were, beside what was typed.
  gtk_text_buffer_insert(b, &to, "; \u00E9", -1);
  const std::string edited = model->controlByKey("_CONTENT")->shown.asString();
  EXPECT_NE(edited.find("HIGHDIA = \xB1\xDB\xDF\xC4"), std::string::npos);
  EXPECT_NE(edited.find("LOWDIA = \xDC"), std::string::npos);
  // The typed é comes back as the single byte 0xE9.
  EXPECT_EQ(edited.substr(edited.size() - 3), "; \xE9");
}

// The page list's row chosen as a click chooses it.
void choosePage(GtkWidget* w, int page) {
  // Selecting the row goes through the same path as a click on it.
  GtkListBox* list = GTK_LIST_BOX(lxtest::findControl(w, sh::kCfgPageListId));
  gtk_list_box_select_row(list, gtk_list_box_get_row_at_index(list, page));
}

// A button of the dialog by its text.
GtkWidget* dialogButton(GtkWidget* w, const std::string& text) {
  // Searches only each page's top-level controls, not their children; returns nullptr when no
  // button has this text.
  for (sh::CfgPage& p : cfgDialogModel(w)->pages())
    for (sh::CfgControl& c : p.controls)
      if (c.cls == sh::CfgClass::Button && c.text == text) return cfgDialogWidget(w, c.id);
  return nullptr;
}

// The samples' configuration names the dictionary alone. Every control
// starts from the value in effect (the defaults), Apply without a change
// changes nothing, and Save, after a walk through every page, writes the
// file's one key and nothing the user did not touch.
TEST_F(ConfigWindow, StartsFromTheSettingsInEffectAndAddsNothingUntouched) {
  std::string cfg = makeFile("samples.str", "DICTIONARY = dictionary\n");
  sh::cfg_set(sh::CFG_CONFIG_ARG, xb::str(cfg));
  sh::lxm_read_configuration(false);
  FramePtr f = frameNew(std::nullopt, false);
  configurationDialog(f.get(), 1);
  GtkWidget* w = configWindow();
  ASSERT_NE(w, nullptr);
  sh::CfgDialog* model = cfgDialogModel(w);
  // Assumes every key asked for exists; controlByKey's result is used without a check.
  auto widget = [&](const char* key) { return cfgDialogWidget(w, model->controlByKey(key)->id); };
  auto checked = [&](const char* key) { return bool(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(key)))); };
  EXPECT_TRUE(checked("toolbar"));
  EXPECT_TRUE(checked("syscolors"));
  EXPECT_FALSE(checked("numeric"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("memowidth"))), "20");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("autosave"))), "300");
  EXPECT_EQ(model->controlByKey("guicolors[1]")->shown.asInt(), 8388608);
  EXPECT_EQ(model->controlByKey("guicolors[2]")->shown.asInt(), 16777215);
  lxtest::screenshot(w, "configuration_general_defaults");

  // Apply with nothing changed must leave the slots as they were read.
  gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, sh::kCfgApplyId)));
  EXPECT_TRUE(sh::cfg_get_logical(sh::CFG_SYSCOLORS));
  EXPECT_TRUE(sh::cfg_get_logical(sh::CFG_TOOLBAR));
  EXPECT_EQ(sh::cfg_get_item(sh::CFG_CONTENT)->arrayLen(), 1u);
  // Visits every other page and ends back on the first.
  for (int page : {2, 3, 4, 0}) {
    choosePage(w, page);
    pump();
  }
  ASSERT_EQ(model->currentPage(), 0u);
  EXPECT_EQ(sh::cfg_get_int(sh::CFG_FONTSIZEMIN), 10);
  // Save asks a question, so the Yes answer is queued before the click.
  answerDialogs({lxtest::pressButton(xb::ID_YES)});
  GtkWidget* save = dialogButton(w, "&Save");
  ASSERT_NE(save, nullptr);
  gtk_button_clicked(GTK_BUTTON(save));
  gchar* text = nullptr;
  ASSERT_TRUE(g_file_get_contents(cfg.c_str(), &text, nullptr, nullptr));
  // Only the file's one line is written back, with none of the defaults the controls showed.
  EXPECT_STREQ(text, "DICTIONARY = dictionary\n");
  g_free(text);
}

// NUMERIC and MEMOWIDTH changed on the General page and applied reach
// their slots at once, and the column width is announced to the windows.
TEST_F(ConfigWindow, ChangedNumericAndColumnWidthApplyAtOnce) {
  configurationDialog(nullptr, 1);
  GtkWidget* w = configWindow();
  ASSERT_NE(w, nullptr);
  sh::CfgDialog* model = cfgDialogModel(w);
  // Hidden by default, so the numeric box starts unchecked.
  EXPECT_TRUE(sh::cfg_get_logical(sh::CFG_NUMERIC_HIDDEN));
  // Ticking numeric clears the hidden slot.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(cfgDialogWidget(w, model->controlByKey("numeric")->id)), TRUE);
  gtk_entry_set_text(GTK_ENTRY(cfgDialogWidget(w, model->controlByKey("memowidth")->id)), "35");
  // Cleared so that only Apply's announcements are checked.
  announced.clear();
  gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, sh::kCfgApplyId)));
  EXPECT_FALSE(sh::cfg_get_logical(sh::CFG_NUMERIC_HIDDEN));
  EXPECT_EQ(sh::cfg_get_int(sh::CFG_MEMOWIDTH), 35);
  EXPECT_NE(std::find(announced.begin(), announced.end(), sh::CFG_MEMOWIDTH), announced.end());
}

}  // namespace
