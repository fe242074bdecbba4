// The keyboard remapping and the configuration reactions in the windows:
// mapped text in editables, the indicator of every frame, the announced
// slots, the tool bar's start state, and real key presses under non-US
// desktop layouts (in an X server of their own).
#include <glib/gstdio.h>
#include <stdlib.h>

#include <tuple>

#include "gui_fixture.h"
#include "key_events.h"
#include "run_while_looping.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rtl/rtl.h"
#include "shell/config.h"
#include "shell/gui/config_reactions.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/keyboard_hooks.h"
#include "shell/keyboard_file.h"
#include "shell/keyboard_layouts.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "ui/event_loop.h"

using namespace lexmere::gui;
namespace sh = lexmere::shell;
using lxtest::RecordingView;

namespace {

xb::Item& cfgSlotRef(int n) { return xb::memvar::find("CFG")->value.elements()[size_t(n - 1)]; }

// Font 0 reads the legacy single-byte page (Cyrillic at the CP866 places).
void useLegacyFont0() {
  xb::Item fonts = xb::makeArray({xb::makeArray({xb::str(std::string(LEXMERE_FIXTURES) + "/text/legacy.lst"),
                                                 xb::str("DejaVu Sans")})});
  lexmere::text::encoding_registry_rebuild(fonts);
}

// A toplevel test window with one entry, shown and focused.
struct EntryWindow {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entry = gtk_entry_new();
  EntryWindow() {
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 40);
    gtk_widget_show_all(window);
    for (int i = 0; i < 100 && !gtk_widget_get_mapped(window); ++i) g_main_context_iteration(nullptr, TRUE);
    gtk_widget_grab_focus(entry);
  }
  ~EntryWindow() { gtk_widget_destroy(window); }
  std::string text() const { return gtk_entry_get_text(GTK_ENTRY(entry)); }
};

}  // namespace

class KeyboardGuiTest : public lxtest::GuiTest {
 protected:
  static void SetUpTestSuite() {
    GuiTest::SetUpTestSuite();
    static const bool once = [] {
      xb::registerEvalFunctions();
      xb::registerRtl();
      xb::registerRdd();
      sh::register_keyboard_functions();
      return true;
    }();
    (void)once;
  }
  void SetUp() override {
    GuiTest::SetUp();
    if (IsSkipped()) return;
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    cfgSlotRef(29) = xb::lgc(true);
    sh::kbd_reset();
    sh::kbd_table_alloc();
    connectConfigReactions();
  }
  void TearDown() override {
    sh::cfg_set_gui_listener(nullptr);
    sh::kbd_reset();
    if (xb::memvar::find("CFG")) xb::memvar::declarePublic("CFG")->value = xb::Item();
    GuiTest::TearDown();
  }
  std::shared_ptr<RecordingView> giveView(LxFrame& f) {
    auto v = ui::createWindow<RecordingView>();
    f.setView(v);
    return v;
  }
  // A layout table whose first field maps "a" (record 65) to text.
  std::string makeLayoutFile(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    xb::macro::eval("DBCREATE('" + path + "', {{'LS','C',10,0}}, 'DBF')");
    xb::macro::eval("DBUSEAREA(.T., 'DBF', '" + path + "', 'MAKEKBD', .F.)");
    for (int k = 1; k <= 94; ++k) {
      xb::macro::eval("DBAPPEND()");
      xb::Item args[] = {xb::num(1), xb::str(k == 'a' - 32 ? text : std::string(1, char(32 + k)))};
      xb::callByName("FIELDPUT", args);
    }
    xb::macro::eval("DBCLOSEAREA()");
    return path;
  }
};

TEST_F(KeyboardGuiTest, ToolBarShowsAtStartAndFollowsHideToolbarInEveryNewFrame) {
  FramePtr a = frameNew(std::nullopt, false);
  ASSERT_TRUE(a);
  EXPECT_TRUE(gtk_widget_get_visible(a->rebar()->widget()));
  EXPECT_FALSE(a->menu().checked(ID_HIDE_TOOLBAR));

  frameCommand(*a, ID_HIDE_TOOLBAR, 0, 0);
  EXPECT_FALSE(cfgSlotRef(29).asLogical());
  EXPECT_FALSE(gtk_widget_get_visible(a->rebar()->widget()));
  EXPECT_TRUE(a->menu().checked(ID_HIDE_TOOLBAR));
  FramePtr b = frameNew(std::nullopt, false);
  EXPECT_FALSE(gtk_widget_get_visible(b->rebar()->widget()));
  EXPECT_TRUE(b->menu().checked(ID_HIDE_TOOLBAR));

  frameCommand(*b, ID_HIDE_TOOLBAR, 0, 0);
  EXPECT_TRUE(cfgSlotRef(29).asLogical());
  for (LxFrame* f : {a.get(), b.get()}) {
    EXPECT_TRUE(gtk_widget_get_visible(f->rebar()->widget()));
    EXPECT_FALSE(f->menu().checked(ID_HIDE_TOOLBAR));
  }
}

TEST_F(KeyboardGuiTest, AnnouncedSlotsReachTheViewsMenusAndKeyboard) {
  FramePtr f = frameNew(std::nullopt, false);
  FramePtr g = frameNew(std::nullopt, false);
  auto v = giveView(*f);
  // Reactions stay for the program's life: they count in statics.
  static int autosave = 0, dialogFonts = 0;
  autosave = dialogFonts = 0;
  addConfigReaction(3, [] { ++autosave; });
  addConfigReaction(33, [] { ++dialogFonts; });

  cfgSlotRef(12) = xb::num(15);
  sh::cfg_announce(12);
  EXPECT_EQ(lexmere::text::encoding_default_size(), 30);
  EXPECT_TRUE(v->sawMessage(ui::kMsgAppZoom, ui::WParam(zoomLevel())));
  const int small = lexmere::text::encoding_small_size();
  cfgSlotRef(13) = xb::Item::number(0.5, 1);
  sh::cfg_announce(13);
  EXPECT_EQ(lexmere::text::encoding_small_size(), small);

  sh::cfg_announce(33);
  EXPECT_EQ(dialogFonts, 1);
  EXPECT_TRUE(v->sawMessage(kMsgFontChange, ui::WParam(zoomLevel())));
  sh::cfg_announce(3);
  EXPECT_EQ(autosave, 1);
  sh::cfg_announce(14);
  EXPECT_TRUE(v->sawMessage(ui::kMsgSysColorChange, 0));
  cfgSlotRef(25) = xb::str("/opt/lexmere/");
  sh::cfg_announce(25);
  EXPECT_EQ(programFolder(), "/opt/lexmere/");

  // The plug-in entries of every frame.
  cfgSlotRef(21) = xb::makeArray({xb::makeArray({xb::str("Count words"), xb::Item()})});
  sh::cfg_announce(21);
  for (LxFrame* fr : {f.get(), g.get()}) {
    ASSERT_FALSE(fr->menu().itemsFor(2487).empty());
    EXPECT_EQ(MenuBar::itemText(fr->menu().itemsFor(2487)[0]), "&1 Count words");
  }

  // The layouts: the built-in one for a missing file, then another file.
  cfgSlotRef(17) = xb::str(dir + "/missing.str");
  sh::cfg_announce(17);
  EXPECT_EQ(*sh::kbd_entry(0, sh::KBD_RS, 'A'), "\x94");
  cfgSlotRef(17) = xb::str(makeLayoutFile("other.str", "\x01\x80\x81"));
  sh::cfg_announce(17);
  ASSERT_NE(sh::kbd_entry(0, sh::KBD_LS, 'a'), nullptr);
  EXPECT_EQ(*sh::kbd_entry(0, sh::KBD_LS, 'a'), "\x01\x80\x81");
  EXPECT_EQ(sh::kbd_entry(0, sh::KBD_RS, 'A'), nullptr);
  EXPECT_EQ(sh::kbd_layout_count(), 1u);
}

TEST_F(KeyboardGuiTest, KeysThroughTheDispatchTypeIntoTheFocusedEditable) {
  useLegacyFont0();
  FramePtr f = frameNew(std::nullopt, false);
  FramePtr g = frameNew(std::nullopt, false);
  sh::kbd_read_layouts(dir + "/missing.str");  // the built-in layout
  EntryWindow w;
  auto key = [&](GdkEventType type, guint keyval, guint16 code, guint state) {
    lxtest::putKeyEvent(w.window, type, keyval, code, state);
    pump();
  };
  // "a" at evdev 30 (X 38), whatever key value the desktop's layout gives it.
  key(GDK_KEY_PRESS, GDK_KEY_q, 38, 0);
  key(GDK_KEY_RELEASE, GDK_KEY_q, 38, 0);
  key(GDK_KEY_PRESS, GDK_KEY_Shift_R, 62, 0);
  key(GDK_KEY_RELEASE, GDK_KEY_Shift_R, 62, GDK_SHIFT_MASK);
  for (LxFrame* fr : {f.get(), g.get()}) EXPECT_EQ(fr->statusPart(3), "RS 0");
  key(GDK_KEY_PRESS, GDK_KEY_A, 38, GDK_SHIFT_MASK);
  key(GDK_KEY_PRESS, GDK_KEY_a, 38, 0);
  EXPECT_EQ(w.text(), "a\u0424\u0444");

  // A field that takes no text lets the key pass; so does one read-only.
  gtk_editable_set_editable(GTK_EDITABLE(w.entry), FALSE);
  EXPECT_FALSE(kbdTypeInto(w.entry, "x"));
  GtkWidget* area = gtk_drawing_area_new();
  g_object_ref_sink(area);
  EXPECT_FALSE(kbdTypeInto(area, "x"));
  EXPECT_FALSE(kbdTypeInto(nullptr, "x"));
  g_object_unref(area);
  // A text view takes it at the cursor, replacing the selection.
  GtkWidget* view = gtk_text_view_new();
  g_object_ref_sink(view);
  GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  gtk_text_buffer_set_text(buf, "xyz", -1);
  GtkTextIter s, e;
  gtk_text_buffer_get_iter_at_offset(buf, &s, 1);
  gtk_text_buffer_get_iter_at_offset(buf, &e, 2);
  gtk_text_buffer_select_range(buf, &s, &e);
  EXPECT_TRUE(kbdTypeInto(view, "\xE4\xE4"));
  gtk_text_buffer_get_bounds(buf, &s, &e);
  gchar* t = gtk_text_buffer_get_text(buf, &s, &e, FALSE);
  EXPECT_STREQ(t, "x\u0444\u0444z");
  g_free(t);
  // A rich field goes through the rich-edit layer's typing entry.
  std::string rich;
  kbdSetRichTyping([&](GtkWidget* target, std::string_view text) {
    if (target != view) return false;
    rich = text;
    return true;
  });
  EXPECT_TRUE(kbdTypeInto(view, "\x94"));
  EXPECT_EQ(rich, "\x94");
  kbdSetRichTyping(nullptr);
  g_object_unref(view);
}

// While a modal dialog is up, a key that reaches the window under it (the
// keyboard focus stays there where the desktop does not move it) goes to
// the dialog's field, mapped by the layout as any typed key: the window's
// field under the dialog takes nothing.
TEST_F(KeyboardGuiTest, KeysForAWindowUnderAModalDialogGoToTheDialog) {
  useLegacyFont0();
  sh::kbd_read_layouts(dir + "/missing.str");  // the built-in layout
  EntryWindow w;
  GtkWidget* dialog = gtk_dialog_new();
  GtkWidget* field = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), field);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(w.window));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_widget_show_all(dialog);
  for (int i = 0; i < 100 && !gtk_widget_get_mapped(dialog); ++i) g_main_context_iteration(nullptr, TRUE);
  gtk_widget_grab_focus(field);
  // "a" at evdev 30 (X 38), then Shift+"a" after the layout switch to the
  // Cyrillic one (right Shift alone).
  for (auto [type, keyval, code, state] : {std::tuple{GDK_KEY_PRESS, guint(GDK_KEY_q), 38, 0u},
                                           {GDK_KEY_RELEASE, GDK_KEY_q, 38, 0u},
                                           {GDK_KEY_PRESS, GDK_KEY_Shift_R, 62, 0u},
                                           {GDK_KEY_RELEASE, GDK_KEY_Shift_R, 62, guint(GDK_SHIFT_MASK)},
                                           {GDK_KEY_PRESS, GDK_KEY_A, 38, guint(GDK_SHIFT_MASK)}}) {
    lxtest::putKeyEvent(w.window, type, keyval, guint16(code), state);
    pump();
  }
  EXPECT_EQ(w.text(), "");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field)), "a\u0424");
  gtk_widget_destroy(dialog);
  // With the dialog gone, the window's own field takes its keys again.
  lxtest::putKeyEvent(w.window, GDK_KEY_PRESS, GDK_KEY_q, 38, 0);
  pump();
  EXPECT_EQ(w.text(), "\u0444");
}

// ---------------------------------------------------------------- real keys

namespace {

constexpr const char* kChildVariable = "LEXMERE_KEYBOARD_X11_CHILD";

using lxtest::onPath;
using lxtest::runWhileLooping;

void screenshot(LxFrame& f, const std::string& name) {
  GdkWindow* w = gtk_widget_get_window(f.widget());
  if (!w) return;
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
  if (!shot) return;
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  gchar* exeDir = g_path_get_dirname(self);
  gdk_pixbuf_save(shot, (std::string(exeDir) + "/" + name).c_str(), "png", nullptr, nullptr);
  g_free(exeDir);
  g_free(self);
  g_object_unref(shot);
}

}  // namespace

TEST_F(KeyboardGuiTest, RealKeysUnderGermanAndRussianDesktopLayouts) {
  if (!onPath("xdotool") || !onPath("setxkbmap") || !onPath("xvfb-run"))
    GTEST_SKIP() << "xdotool, setxkbmap (x11-xkb-utils) or xvfb-run is not installed";
  // The desktop's layout changes for the whole X server: the test runs in
  // a server of its own.
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  std::string cmd = std::string(kChildVariable) + "=1 xvfb-run -a '" + self +
                    "' --gtest_filter=KeyboardGuiTest.ChildRealKeys 2>&1";
  g_free(self);
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST_F(KeyboardGuiTest, ChildRealKeys) {
  if (!g_getenv(kChildVariable)) GTEST_SKIP() << "run by RealKeysUnderGermanAndRussianDesktopLayouts";
  useLegacyFont0();
  FramePtr f = frameNew(Rect{0, 60, 500, 300}, false);
  FramePtr g = frameNew(Rect{0, 380, 500, 300}, false);
  for (LxFrame* fr : {f.get(), g.get()}) gtk_widget_show_all(fr->widget());
  sh::kbd_read_layouts(dir + "/missing.str");
  EntryWindow w;
  gdk_window_focus(gtk_widget_get_window(w.window), GDK_CURRENT_TIME);
  for (int i = 0; i < 200 && !gtk_window_is_active(GTK_WINDOW(w.window)); ++i) g_main_context_iteration(nullptr, FALSE), g_usleep(2000);
  ASSERT_TRUE(gtk_window_is_active(GTK_WINDOW(w.window)));

  ASSERT_TRUE(runWhileLooping({"setxkbmap", "de"}).exitedWell);
  // German: the keys "z" and "y" swap places; the US places count.
  ASSERT_TRUE(runWhileLooping({"xdotool", "key", "--delay", "30", "z", "y", "Shift_R", "a"}).exitedWell);
  EXPECT_EQ(w.text(), "yz\u0444");
  for (LxFrame* fr : {f.get(), g.get()}) EXPECT_EQ(fr->statusPart(3), "RS 0");
  screenshot(*f, "lexmere-keyboard-de.png");
  // Ctrl+A still selects all; the next mapped key replaces the selection.
  ASSERT_TRUE(runWhileLooping({"xdotool", "key", "--delay", "30", "ctrl+a", "b"}).exitedWell);
  EXPECT_EQ(w.text(), "\u0438");  // "b" in state RS

  ASSERT_TRUE(runWhileLooping({"setxkbmap", "ru"}).exitedWell);
  ASSERT_TRUE(runWhileLooping({"xdotool", "key", "--delay", "30", "Cyrillic_ef", "Shift_L", "Cyrillic_ef"}).exitedWell);
  EXPECT_EQ(w.text(), "\u0438\u0444a");
  for (LxFrame* fr : {f.get(), g.get()}) EXPECT_EQ(fr->statusPart(3), "LS 0");
  screenshot(*f, "lexmere-keyboard-ru.png");
  runWhileLooping({"setxkbmap", "us"});
}
