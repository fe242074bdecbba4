#include "rich_edit_fixture.h"

#include "text/encoding_registry.h"

namespace lexmere::text::testing {

void RichEditTest::SetUp() {
  static const bool display = gtk_init_check(nullptr, nullptr);
  if (!display) GTEST_SKIP() << "no display";
  TextTest::SetUp();
  encoding_load_fonts(24, 20, "", {});
  load_standard_fonts();
}

void RichEditTest::TearDown() {
  if (control_) control_->destroy();
  control_.reset();
  if (window_) gtk_widget_destroy(window_);
  window_ = nullptr;
  pump();
  TextTest::TearDown();
}

std::shared_ptr<textgui::RichEdit> RichEditTest::make(unsigned style, bool textMode) {
  control_ = textgui::RichEdit::create(style, 1, textMode);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), 400, 200);
  gtk_container_add(GTK_CONTAINER(window_), control_->widget());
  gtk_widget_show_all(window_);
  pump();
  return control_;
}

void RichEditTest::pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace lexmere::text::testing
