// The rich-edit layer in the program: the keyboard remapping's typing
// entry, the forms' rich fields and the console, the frame's formatting
// tool bar, and the formatted search over a long text.
#include "../../ui/gui_fixture.h"
#include "../../ui/key_events.h"
#include "rich_edit_fixture.h"
#include "run_while_looping.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rtl/rtl.h"
#include "shell/console_functions.h"
#include "shell/dialog_model.h"
#include "shell/gui/form_window.h"
#include "shell/gui/frame.h"
#include "shell/gui/keyboard_hooks.h"
#include "shell/gui/results_console.h"
#include "shell/keyboard_file.h"
#include "shell/keyboard_layouts.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/gui/format_toolbar.h"
#include "text/re_search.h"
#include "ui/dialog_run.h"

namespace lexmere::text::testing {
namespace {

using textgui::RichEdit;

TEST_F(RichEditTest, RemappedKeysTypeThroughTheTypingEntry) {
  static const bool registered = [] {
    xb::registerEvalFunctions();
    xb::registerRtl();
    xb::registerRdd();
    shell::register_keyboard_functions();
    return true;
  }();
  (void)registered;
  xb::Item fonts = xb::makeArray({xb::makeArray({xb::str(fixture("legacy.lst")), xb::str("DejaVu Sans")})});
  encoding_registry_rebuild(fonts);
  shell::kbd_reset();
  shell::kbd_table_alloc();
  shell::kbd_read_layouts(temp("missing.str"));  // the built-in layout
  auto c = make();
  // Key events through the program's dispatch, at the PC keyboard's codes
  // (X key code 38 is "a", 62 the right Shift).
  auto key = [&](GdkEventType type, guint keyval, guint16 code, guint state) {
    lxtest::putKeyEvent(window_, type, keyval, code, state);
    pump();
  };
  key(GDK_KEY_PRESS, GDK_KEY_q, 38, 0);
  key(GDK_KEY_RELEASE, GDK_KEY_q, 38, 0);
  key(GDK_KEY_PRESS, GDK_KEY_Shift_R, 62, 0);
  key(GDK_KEY_RELEASE, GDK_KEY_Shift_R, 62, GDK_SHIFT_MASK);  // state RS
  key(GDK_KEY_PRESS, GDK_KEY_A, 38, GDK_SHIFT_MASK);
  EXPECT_EQ(c->chars(0, -1), "a\u0424");  // the key of "a" before and in state RS
  EXPECT_EQ(hex(c->markup()), hex("a\x94"));
  shell::kbd_reset();
}

TEST_F(RichEditTest, FormFieldsAndTheConsoleAreRichControls) {
  const gui::FormFieldFactory& f = gui::richFieldFactory();
  ASSERT_TRUE(f.create);
  shell::DialogItem item;
  item.type = shell::DI_MARKUP;
  GtkWidget* w = f.create(item);
  g_object_ref_sink(w);
  RichEdit* c = RichEdit::fromWidget(w);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(gtk_text_view_get_editable(c->view()));
  f.write(w, "\\Bbold\\b and \\X1link\\x");
  EXPECT_EQ(f.read(w), "\\Bbold\\b and \\X1link\\x");
  f.write(w, "{\\rtf1\\ansi {\\i rtf} text}");
  EXPECT_EQ(f.read(w), "\\Irtf\\i text");
  c->destroy();
  g_object_unref(w);

  gui::consolePrint("\\Bfirst\\b line\r\n");
  gui::consolePrint("second");
  EXPECT_EQ(gui::consoleText(), "\\Bfirst\\b line\nsecond");
  gui::consoleDestroy();
}

// The console shows the end of what was printed, also after a print that
// follows a change of RICH_TERMINAL_MODE (which converts the field again);
// Alt+F9 in the console converts it into the other text mode at once.
TEST_F(RichEditTest, TheConsoleKeepsItsEndInViewAndAltF9ConvertsIt) {
  shell::register_console_functions();
  struct Reset {
    ~Reset() {
      xb::macro::eval("RICH_TERMINAL_MODE(.F.)");
      gui::setFormsTextMode(false);
      gui::consoleDestroy();
    }
  } reset;
  // Where the view stands once the window has drawn a few frames.
  auto atEnd = [] {
    RichEdit* c = RichEdit::fromWidget(gtk_bin_get_child(GTK_BIN(gui::consoleWindow())));
    if (!c) return std::string("no rich field");
    GtkAdjustment* a = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(c->view()));
    for (int i = 0; i < 20; ++i) {
      pump();
      g_usleep(20000);
    }
    const double value = gtk_adjustment_get_value(a), page = gtk_adjustment_get_page_size(a),
                 upper = gtk_adjustment_get_upper(a);
    return value + page >= upper - 1 && upper > page ? std::string("at the end")
                                                     : "at " + std::to_string(value) + " of " + std::to_string(upper);
  };
  for (int i = 1; i <= 200; ++i) gui::consolePrint("\\Bline\\b " + std::to_string(i) + "\r\n");
  EXPECT_EQ(atEnd(), "at the end");
  for (const char* mode : {".T.", ".F."}) {
    SCOPED_TRACE(mode);
    xb::macro::eval(std::string("RICH_TERMINAL_MODE(") + mode + ")");
    gui::consolePrint("after the change\r\n");
    EXPECT_EQ(atEnd(), "at the end");
  }
  RichEdit* c = RichEdit::fromWidget(gtk_bin_get_child(GTK_BIN(gui::consoleWindow())));
  ASSERT_NE(c, nullptr);
  ASSERT_FALSE(c->textMode());
  lxtest::putKeyEvent(gui::consoleWindow(), GDK_KEY_PRESS, GDK_KEY_F9, 75, GDK_MOD1_MASK);
  pump();
  EXPECT_TRUE(gui::formsTextMode());
  EXPECT_TRUE(c->textMode());
  EXPECT_EQ(c->chars(0, 6), "\\Bline");
}

// A text item refused by its validator takes the focus with its text
// selected, so that what is typed next replaces it: "ok" typed after the
// refused "v" is "ok", not "okv".
TEST_F(RichEditTest, ARefusedTextItemIsSelectedForWhatIsTypedNext) {
  shell::ValueCell refused;
  refused.text = "v";
  std::vector<shell::DialogItem> items;
  items.push_back(shell::dialog_item_new(shell::DI_TEXT, "_Word", refused, {},
                                         [](shell::ValueCell& c, shell::Dialog&, size_t) { return c.text == "ok"; }));
  std::string typed;
  ui::setDialogObserver([&](GtkDialog* d) {
    GtkWidget* ok = lxtest::findControl(GTK_WIDGET(d), 1);
    RichEdit* field = RichEdit::fromWidget(lxtest::findControl(GTK_WIDGET(d), 20));
    ASSERT_NE(field, nullptr);
    field->setCaret(field->length());
    gtk_button_clicked(GTK_BUTTON(ok));
    lxtest::typeKeys(GTK_WIDGET(d), "ok");
    typed = field->chars(0, -1);
    lxtest::pressOkCancellingARefusal(d);
  });
  auto values = shell::dialog_run("Refused", "", std::move(items));
  ui::setDialogObserver(nullptr);
  EXPECT_EQ(typed, "ok");
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->at(0).text, "ok");
}

// The marker byte 0x10 (REFERENCE's proposed marker) shows in a form's
// field as a pointer, not as a box, and is read back as the byte: as the
// form proposed it, and after keys typed around it.
TEST_F(RichEditTest, AFormFieldShowsTheMarkerByteAndReadsItBack) {
  const gui::FormFieldFactory& f = gui::richFieldFactory();
  shell::DialogItem item;
  item.type = shell::DI_TEXT;
  GtkWidget* field = f.create(item);
  RichEdit* c = RichEdit::fromWidget(field);
  ASSERT_NE(c, nullptr);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window_), field);
  gtk_widget_show_all(window_);
  pump();
  struct Case {
    std::string value, shown;
  };
  for (const Case& k : std::vector<Case>{{"\x10", "\u25BA"}, {"a\x10" "b \\Bc\x10\\b", "a\u25BAb c\u25BA"}, {"plain", "plain"}}) {
    f.write(field, k.value);
    EXPECT_EQ(c->chars(0, -1), k.shown) << hex(k.value);
    EXPECT_EQ(hex(f.read(field)), hex(k.value));
  }
  f.write(field, "\x10");
  gtk_widget_grab_focus(GTK_WIDGET(c->view()));
  lxtest::pressKey(window_, GDK_KEY_End);
  lxtest::typeKeys(window_, "x");
  pump();
  EXPECT_EQ(hex(f.read(field)), hex("\x10x"));
  // Text mode shows the codes as they are.
  gui::setFormsTextMode(true);
  f.write(field, "\x10");
  EXPECT_EQ(c->chars(0, -1), "\x10");
  EXPECT_EQ(hex(f.read(field)), hex("\x10"));
  gui::setFormsTextMode(false);
  c->destroy();
}

TEST_F(RichEditTest, FormattingToolBarCountsItsControlsPerFrame) {
  gui::FramePtr frame = gui::frameNew(std::nullopt, false);
  ASSERT_TRUE(frame);
  auto a = RichEdit::create(textgui::RE_MULTILINE, 1, false);
  auto b = RichEdit::create(textgui::RE_MULTILINE, 2, false);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), a->widget(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), b->widget(), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(frame->viewArea()), box);
  EXPECT_EQ(textgui::reToolbarUsers(*frame), 2);
  ASSERT_TRUE(frame->rebar()->hasBand(gui::BAND_FORMAT));
  const auto buttons = frame->rebar()->toolbar(gui::BAND_FORMAT)->buttons();
  ASSERT_EQ(buttons.size(), 16u);  // 15 buttons and a separator
  EXPECT_STREQ(buttons[0].tooltip, "Undo");
  EXPECT_EQ(buttons[15].command, 2315);
  a->destroy();
  EXPECT_EQ(textgui::reToolbarUsers(*frame), 1);
  EXPECT_TRUE(frame->rebar()->hasBand(gui::BAND_FORMAT));
  b->destroy();
  EXPECT_FALSE(frame->rebar()->hasBand(gui::BAND_FORMAT));
  frame->destroy();
  pump();
}

// A text above one search window (lines of 64 characters): hits across
// the border of two windows, both ways; positions as a plain find over the
// shown characters gives them.
TEST_F(RichEditTest, FormattedSearchOverALongText) {
  auto c = make();
  std::string text;
  while (text.size() < static_cast<size_t>(kReSearchWindow) + 5000) text += std::string(63, 'x') + "\n";
  const size_t border = static_cast<size_t>(kReSearchWindow) - 3;  // across the first window's end
  text.replace(border, 6, "needle");
  text.replace(100, 6, "needle");
  text.replace(text.size() - 200, 6, "needle");
  // A bold copy after the first plain one (style codes before a hit do
  // not keep it from matching).
  const std::string markup = text.substr(0, 300) + "\\Bneedle\\b" + text.substr(300);
  c->setMarkup(markup);
  const std::string shown = c->chars(0, -1);
  ASSERT_TRUE(c->search("needle", false, true, false, 0, -1));
  EXPECT_EQ(c->selection(), (std::pair<long, long>(100, 106)));
  ASSERT_TRUE(c->search("needle", false, true, false, 301, -1));
  EXPECT_EQ(c->selection().first, static_cast<long>(shown.find("needle", 301)));
  EXPECT_EQ(c->selection().first, static_cast<long>(border) + 6);
  ASSERT_TRUE(c->search("needle", false, true, true, 0, -1));
  EXPECT_EQ(c->selection().first, static_cast<long>(shown.rfind("needle")));
  ASSERT_TRUE(c->search("needle", false, true, true, 0, static_cast<long>(border) + 20));
  EXPECT_EQ(c->selection().first, static_cast<long>(border) + 6);
  EXPECT_FALSE(c->search("absent", false, true, false, 0, -1));
  EXPECT_EQ(c->prop("needle_re"), 1);  // the needle stays with the control
  EXPECT_FALSE(c->hasProp("temp_re"));  // the match buffer is gone
}

}  // namespace
}  // namespace lexmere::text::testing

namespace lexmere::text::testing {
namespace {

TEST_F(RichEditTest, MessageBoxesMarkTheFocusedControl) {
  if (!lxtest::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  auto c = make();
  focus();
  ASSERT_TRUE(gtk_widget_has_focus(GTK_WIDGET(c->view())));
  ASSERT_TRUE(shell::dialog_hooks().markFocusStolen);
  shell::dialog_hooks().markFocusStolen();
  EXPECT_EQ(c->prop("focus_is_stolen"), 1);
  EXPECT_NE(g_object_get_data(G_OBJECT(c->view()), "focus_is_stolen"), nullptr);
  shell::dialog_hooks().restoreFocus();
  EXPECT_FALSE(c->hasProp("focus_is_stolen"));
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(c->view())));
}

}  // namespace
}  // namespace lexmere::text::testing
