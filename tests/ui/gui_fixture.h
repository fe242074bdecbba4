// Shared set-up of the window tests: GTK on the display (the tests skip
// without one), stand-ins for the table layer's TRUEDBF and BUSY, a view
// that records what the frame sends it, and a clean slate after each test.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/gui/frame.h"

namespace lxtest {

// A view that records every message and answers from a table.
class RecordingView : public ui::Window {
 public:
  RecordingView();
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;
  struct Got {
    unsigned msg;
    ui::WParam w;
  };
  std::vector<Got> got;
  std::map<int, ui::Result> commandAnswers;  // command id -> answer (default kNotHandled)
  bool sawCommand(int id) const;
  bool sawMessage(unsigned msg, ui::WParam w) const;
};

class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Pumps the main loop until nothing is pending.
  static void pump();
  // A file in the test's own folder.
  std::string makeFile(const std::string& name, const std::string& content = "x");
  // Answers the next dialogs in order; each answer sees the dialog.
  void answerDialogs(std::vector<std::function<void(GtkDialog*)>> answers);
  // Message boxes shown: {title, text}.
  std::vector<std::pair<std::string, std::string>> boxes;
  // Database views opened: {file, mode, record}.
  struct Opened {
    std::string file;
    unsigned mode;
    long record;
  };
  std::vector<Opened> opened;
  std::string dir;

 private:
  std::vector<std::function<void(GtkDialog*)>> answers_;
};

// The control of a described form that bears the control id (2i + 20 for
// item i's field, 1 OK ...), or null.
GtkWidget* findControl(GtkWidget* w, int id);
// The part of w that shows in top (top's coordinates): its rectangle cut by
// top and by every scrolled window between them; empty when none shows.
GdkRectangle shownPart(GtkWidget* w, GtkWidget* top);
// The visible labels inside the window w that are not shown whole: given
// less width than their text needs, reaching past w's right edge or under
// a control (a widget bearing a control id) beside them; each as
// "text: room < needed".
std::vector<std::string> cutLabels(GtkWidget* w);
// The controls of the window w that are not shown whole: reaching past
// w's edges, overlapping another control, or overlapping a frame without
// lying inside it (below its caption, within its border); each as a line
// naming the controls and their rectangles.
std::vector<std::string> unheldControls(GtkWidget* w);
// Keeps a picture of the window as build/tests/screenshots/<name>.png.
void screenshot(GtkWidget* w, const std::string& name);

// A dialog answer that chooses a path in a file dialog; with filters, the
// dialog's filter names are kept there; with filter (1-based), that filter
// is chosen first.
std::function<void(GtkDialog*)> chooseFile(std::string path, std::vector<std::string>* filters = nullptr,
                                           int filter = 0);

// A mouse button pressed at (x, y) of a widget, delivered at once.
void pressMouse(GtkWidget* w, double x, double y, guint button);

// Presses a described form's OK; a form that stays open (an item refused)
// is then cancelled. True when OK was refused.
bool pressOkCancellingARefusal(GtkDialog* form);

// A dialog answer that presses a button.
std::function<void(GtkDialog*)> pressButton(int response);
std::string dialogText(GtkDialog* d);

}  // namespace lxtest
