// Described forms and the results console on the display: a form of every
// type (screenshot kept in the build folder), keys typed with xdotool
// into a live form, Esc and the close box, a modeless form that stays
// open after OK, the console with a large output, hidden and reopened
// where it was, and the Break key held during a progress loop.
#include <unistd.h>

#include "gui_fixture.h"
#include "run_while_looping.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"
#include "shell/console_functions.h"
#include "shell/dialog_functions.h"
#include "shell/dialog_model.h"
#include "shell/progress_functions.h"
#include "shell/gui/form_window.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/results_console.h"
#include "ui/dialog_run.h"
#include "ui/event_loop.h"

using namespace lexmere;

namespace {

using lxtest::xdotool;

// Gives the keyboard focus to the window of that title.
void focusWindow(GtkWidget* w) {
  gtk_window_present(GTK_WINDOW(w));
  xdotool({"search", "--sync", "--name", std::string("^") + gtk_window_get_title(GTK_WINDOW(w)) + "$", "windowfocus",
           "--sync"});
}

using lxtest::findControl;
using lxtest::screenshot;

class Forms : public lxtest::GuiTest {
 protected:
  static void SetUpTestSuite() {
    GuiTest::SetUpTestSuite();
    xb::registerRtl();
    shell::register_dialog_functions();
    shell::register_console_functions();
    shell::register_progress_functions();
  }
  xb::Item eval(const std::string& text) { return xb::macro::eval(text); }
};

TEST_F(Forms, EveryTypeBuildsAndAnswers) {
  answerDialogs({[](GtkDialog* d) {
    GtkWidget* w = GTK_WIDGET(d);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(d))), "Every type");
    for (int id : {20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35, 36, 37, 38, 39, 40, 41, 1, 2, 9})
      EXPECT_TRUE(findControl(w, id)) << id;
    EXPECT_FALSE(findControl(w, 23)) << "a check box has no label";
    screenshot(w, "form_every_type");
    // Every control shows whole: a frame holds its field, a file button
    // stays above its line, nothing reaches into the next row.
    EXPECT_EQ(lxtest::unheldControls(w), std::vector<std::string>{});
    gtk_entry_set_text(GTK_ENTRY(findControl(w, 20)), "typed");
    gtk_entry_set_text(GTK_ENTRY(findControl(w, 26)), "  7");
    gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
  }});
  eval("a := {{0,'_Text','init'}, {1,'_Check',.T.,1}, {2,'_List','b',{'a','b'}}, {3,'_Int',5},"
       " {4,'N_um',2.5}, {5,'_File','x.dbf','*.dbf;*'}, {6,'_Press',NIL,{|| 1}}, {7,'C_hoice','c',{'c','d'}},"
       " {8,'_Record',{'A'=>1}}, {9,'_Out','o.txt','*.txt'}, {128,'Read only','read'}}");
  ASSERT_TRUE(eval("LXDIALOG('Every type', 'main.htm', a)").asLogical());
  EXPECT_EQ(eval("a[1]").asString(), "typed");
  EXPECT_EQ(eval("a[4]").asInt(), 7);
  EXPECT_DOUBLE_EQ(eval("a[5]").asDouble(), 2.5);
  EXPECT_EQ(eval("a[3]").asString(), "b");
}

// A prompt is shown whole whatever its item's type: beside a number field
// its label keeps two thirds of the width, in a group box, a file button,
// a check box or a push button the whole width less the margins, and its
// control stays whole. Each form holds one long prompt and opens as narrow
// as the desktop allows.
TEST_F(Forms, LongPromptsAreShownWhole) {
  const std::string beside = "Minimal distance between nodes (1000s of years): ";
  const std::string across = "A prompt long enough to be wider than a third of the desktop all by itself: ";
  const std::vector<std::string> items = {
      "{3, '" + beside + "', 5}",
      "{4, '" + beside + "', 2.5}",
      "{7, '" + beside + "', 'c', {'c', 'd'}}",
      "{0, '" + across + "', 'x'}",
      "{2, '" + across + "', 'a', {'a', 'b'}}",
      "{5, '" + across + "', 'x.dbf', '*.dbf;*'}",
      "{1, '" + across + "', .F.}",
      "{6, '" + across + "', NIL, {|| 1}}",
  };
  for (const std::string& item : items) {
    std::vector<std::string> cut, unheld;
    answerDialogs({[&](GtkDialog* d) {
      pump();
      cut = lxtest::cutLabels(GTK_WIDGET(d));
      unheld = lxtest::unheldControls(GTK_WIDGET(d));
      if (item == items.front()) screenshot(GTK_WIDGET(d), "form_long_prompt");
      gtk_button_clicked(GTK_BUTTON(findControl(GTK_WIDGET(d), 2)));
    }});
    eval("a := {" + item + "}");
    EXPECT_FALSE(eval("LXDIALOG('Long', NIL, a)").asLogical()) << item;
    EXPECT_EQ(cut, std::vector<std::string>{}) << item;
    EXPECT_EQ(unheld, std::vector<std::string>{}) << item;
  }
}

TEST_F(Forms, TypedKeysValidationEscAndClose) {
  if (!lxtest::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  int focusedAfter = -2;
  std::string shownAfter;
  answerDialogs({[&](GtkDialog* d) {
                   GtkWidget* w = GTK_WIDGET(d);
                   GtkWidget* field = findControl(w, 22);
                   focusWindow(w);
                   gtk_widget_grab_focus(field);
                   gtk_entry_set_text(GTK_ENTRY(field), "");
                   xdotool({"type", "--delay", "20", "12a"});
                   xdotool({"key", "Return"});
                   // Still open, the field focused with its text selected.
                   EXPECT_TRUE(gtk_widget_get_visible(w));
                   EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(field))), "12a");
                   EXPECT_TRUE(gtk_widget_has_focus(field));
                   int a = 0, b = 0;
                   EXPECT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(field), &a, &b));
                   screenshot(w, "form_invalid_integer");
                   xdotool({"key", "BackSpace"});
                   xdotool({"type", "--delay", "20", "  7"});
                   xdotool({"key", "Return"});
                   focusedAfter = 0;
                 },
                 [&](GtkDialog* d) {
                   focusWindow(GTK_WIDGET(d));
                   xdotool({"key", "Escape"});
                 },
                 [&](GtkDialog* d) { gtk_window_close(GTK_WINDOW(d)); }});
  eval("a := {{0,'T','x'}, {3,'I',1}}");
  ASSERT_TRUE(eval("LXDIALOG('Keys', NIL, a)").asLogical());
  EXPECT_EQ(focusedAfter, 0);
  EXPECT_EQ(eval("a[2]").asInt(), 7);
  eval("a := {{0,'T','kept'}}");
  EXPECT_FALSE(eval("LXDIALOG('Esc', NIL, a)").asLogical());
  EXPECT_FALSE(eval("LXDIALOG('Close', NIL, a)").asLogical());
  EXPECT_EQ(eval("a[1][3]").asString(), "kept");
  (void)shownAfter;
}

// A quit posted while a modal form runs ends the form as Cancel; the
// program then quits instead of waiting for the form.
TEST_F(Forms, QuitPostedDuringAModalFormCancelsIt) {
  answerDialogs({[](GtkDialog* d) {
    gtk_entry_set_text(GTK_ENTRY(findControl(GTK_WIDGET(d), 20)), "typed");
    ui::postQuit(0);
  }});
  eval("a := {{0,'T','kept'}}");
  EXPECT_FALSE(eval("LXDIALOG('Quit meanwhile', NIL, a)").asLogical());
  EXPECT_EQ(eval("a[1][3]").asString(), "kept");
  EXPECT_TRUE(ui::quitPosted());
}

TEST_F(Forms, ModelessFormStaysOpenAfterOk) {
  int applied = 0;
  std::string value;
  auto d = shell::dialog_new("Modeless", "", [&](shell::Dialog&, const std::vector<shell::ValueCell>& v) {
    ++applied;
    value = v.at(0).text;
  });
  shell::dialog_add_item(*d, shell::dialog_item_new(shell::DI_TEXT, "T", {}));
  int64_t handle = d->handle();
  // The active frame becomes the current one before the form opens.
  gui::FramePtr active = gui::frameNew(std::nullopt, false), other = gui::frameNew(std::nullopt, false);
  gui::frames::setActive(active.get());
  gui::frames::setCurrent(other.get());
  ASSERT_TRUE(shell::dialog_run_modeless(std::move(d)));
  EXPECT_EQ(gui::frames::current(), active.get());
  shell::Dialog* live = shell::Dialog::fromHandle(handle);
  ASSERT_TRUE(live);
  GtkWidget* w = static_cast<GtkWidget*>(live->window);
  pump();
  gtk_entry_set_text(GTK_ENTRY(findControl(w, 20)), "one");
  gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
  pump();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(value, "one");
  EXPECT_TRUE(shell::Dialog::fromHandle(handle));
  EXPECT_TRUE(gtk_widget_get_visible(w));
  gtk_button_clicked(GTK_BUTTON(findControl(w, 2)));
  pump();
  EXPECT_FALSE(shell::Dialog::fromHandle(handle));
}

TEST_F(Forms, ConsoleShowsLargeOutputAndReopensWhereItWas) {
  gui::consoleDestroy();
  std::string line(99, 'x');
  eval("FOR_LINE := REPLICATE('x', 99)");
  for (int i = 0; i < 2000; ++i) shell::console_out(line);  // 200 KB
  GtkWidget* w = gui::consoleWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(w))), "Terminal window");
  EXPECT_EQ(gui::consoleText().size(), 2000u * 101u);
  EXPECT_NE(eval("HWNDTERM()").asInt(), 0);
  screenshot(w, "console");
  gtk_window_move(GTK_WINDOW(w), 321, 234);
  gtk_window_resize(GTK_WINDOW(w), 333, 222);
  for (int i = 0; i < 50; ++i) {
    pump();
    g_usleep(2000);
  }
  // Esc hides it; the next OUT opens a new one at the same place.
  GdkEvent* esc = gdk_event_new(GDK_KEY_PRESS);
  esc->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
  esc->key.keyval = GDK_KEY_Escape;
  gtk_widget_event(w, esc);
  gdk_event_free(esc);
  EXPECT_EQ(eval("HWNDTERM()").asInt(), 0);
  EXPECT_EQ(gui::consoleRememberedRect().left, 321);
  EXPECT_EQ(gui::consoleRememberedRect().top, 234);
  eval("OUT('again')");
  GtkWidget* again = gui::consoleWindow();
  ASSERT_TRUE(again);
  pump();
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(again), &x, &y);
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 234);
  EXPECT_EQ(gui::consoleText(), "\r\nagain");
  eval("CLOSEOUT()");
  EXPECT_FALSE(gui::consoleWindow());
  // A print with no console shown does nothing harmful.
  eval("RICH_TERMINAL_PRINT('nowhere')");
  gui::consoleDestroy();
}

// A report printed into a new console (the Details of a dating) is shown
// whole: the window grows to its widest line and its lines, at its first
// place; once the user gives it a size, it keeps that size.
TEST_F(Forms, TheConsoleGrowsToTheReportUntilTheUserSizesIt) {
  gui::consoleDestroy();
  gui::consoleRememberedRect() = gui::ConsoleRect{};
  eval("RICH_TERMINAL('Terminal window')");
  GtkWidget* w = gui::consoleWindow();
  ASSERT_TRUE(w);
  pump();
  std::string line = "ABC DEF  " + std::string(50, 'm') + "\r\n";
  std::string report;
  for (int i = 0; i < 15; ++i) report += line;
  eval("RICH_TERMINAL_PRINT('" + report + "')");
  for (int i = 0; i < 20; ++i) {
    pump();
    g_usleep(2000);
  }
  PangoLayout* layout = gtk_widget_create_pango_layout(w, report.c_str());
  int textWidth = 0, textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  g_object_unref(layout);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(w), &width, &height);
  EXPECT_GE(width, textWidth);
  EXPECT_GE(height, textHeight);
  screenshot(w, "console_report");
  gtk_window_resize(GTK_WINDOW(w), 333, 222);
  for (int i = 0; i < 20; ++i) {
    pump();
    g_usleep(2000);
  }
  eval("RICH_TERMINAL_PRINT('" + report + report + "')");
  pump();
  gtk_window_get_size(GTK_WINDOW(w), &width, &height);
  EXPECT_EQ(width, 333);
  EXPECT_EQ(height, 222);
  gui::consoleDestroy();
}

std::vector<std::string> g_reformed;
xb::Item fakeReform(xb::Args& a) {
  g_reformed.clear();
  for (size_t i = 0; i < 4; ++i) g_reformed.push_back(a.isString(i) ? std::string(a.strAt(i)) : std::to_string(a.intAt(i)));
  return xb::lgc(true);
}

void setEntry(GtkWidget* field, const std::string& text) {
  GtkWidget* entry = GTK_IS_ENTRY(field) ? field : gtk_bin_get_child(GTK_BIN(field));
  gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
}

TEST_F(Forms, ReformOnATable) {
  xb::Registry::global().add("REFORM", fakeReform);
  const std::string table = makeFile("words.dbf");
  auto frame = gui::frameNew(std::nullopt, false);
  ASSERT_TRUE(frame);
  answerDialogs({[&](GtkDialog* d) {
                   GtkWidget* w = GTK_WIDGET(d);
                   EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Reform a file");
                   EXPECT_TRUE(findControl(w, 9)) << "help reform.htm";
                   setEntry(findControl(w, 20), table);
                   setEntry(findControl(w, 22), "a b");
                   gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
                 },
                 [&](GtkDialog* d) {
                   GtkWidget* w = GTK_WIDGET(d);
                   EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Reform a database file");
                   setEntry(findControl(w, 20), "WORD");
                   setEntry(findControl(w, 22), "3");
                   gtk_button_clicked(GTK_BUTTON(findControl(w, 1)));
                 }});
  gui::frameCommand(*frame, 2344, 0, 0);
  EXPECT_EQ(g_reformed, (std::vector<std::string>{table, "a b", "WORD", "3"}));
}

TEST_F(Forms, PauseHeldDuringProgressAndYesStops) {
  if (!lxtest::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  answerDialogs({lxtest::pressButton(xb::ID_YES)});
  xdotool({"keydown", "Pause"});
  eval("PERCENTINIT(1000)");
  int calls = 0;
  while (eval("PERCENTSTRING(.T.)").asLogical() && calls < 1000) ++calls;
  xdotool({"keyup", "Pause"});
  EXPECT_LT(calls, 1000);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Interrupted");
}

}  // namespace
