// The rich-edit tests: GTK on the display (skipped without one), the
// project's own fonts, and a control to work on.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "text/gui/rich_edit.h"
#include "text_fixture.h"

namespace lexmere::text::testing {

class RichEditTest : public TextTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A control in a window of its own (shown, so that it can take keys).
  std::shared_ptr<textgui::RichEdit> make(unsigned style = textgui::RE_MULTILINE, bool textMode = false);
  static void pump();

  GtkWidget* window_ = nullptr;
  std::shared_ptr<textgui::RichEdit> control_;
};

}  // namespace lexmere::text::testing
