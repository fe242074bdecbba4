// The rich-edit tests: the window layer on the display (skipped without
// one), the project's own fonts, a control in a window of its own, keys
// typed with xdotool, and an owner window that records what the control
// passes on.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "text/gui/rich_edit.h"
#include "text_fixture.h"
#include "ui/window.h"

namespace lexmere::text::testing {

// The owner of the control under test: records the keys passed on and the
// link notices, answering them with `linkAnswer`.
class OwnerWindow : public ui::Window {
 public:
  OwnerWindow();
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;
  std::vector<std::pair<int, unsigned>> keys;  // virtual key, modifier mask
  std::vector<textgui::re_link_notice> links;
  ui::Result linkAnswer = 1;
};

class RichEditTest : public TextTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A control in a shown window of its own, owned by owner_.
  std::shared_ptr<textgui::RichEdit> make(unsigned style = textgui::RE_MULTILINE, bool textMode = false);
  void closeControl();
  static void pump();
  // Gives the control's window the keyboard focus (xdotool can then type).
  void focus();
  // The middle of a character's left edge, in the coordinates of one of
  // the text view's windows.
  static std::pair<int, int> charPoint(textgui::RichEdit& c, long offset, GtkTextWindowType window);
  // Keeps a picture of the control's window in build/tests/screenshots.
  void screenshot(const std::string& name);

  GtkWidget* window_ = nullptr;
  std::shared_ptr<textgui::RichEdit> control_;
  std::shared_ptr<OwnerWindow> owner_;
};

}  // namespace lexmere::text::testing
