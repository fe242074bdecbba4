/*
 * Sets up each rich-edit test: the display and rich-edit layer come up once per process, and a
 * test is skipped when no display is available. make() puts a fresh control into a shown toplevel
 * window and gives it an OwnerWindow as owner, which records the key messages and link notices the
 * control sends. closeControl() tears these down before each make() and at TearDown. pump()
 * flushes GTK and ui events so that tests can assert right after acting.
 */
#include "rich_edit_fixture.h"

#include "run_while_looping.h"
#include "shell/gui/gui_startup.h"
#include "text/encoding_registry.h"
#include "text/gui/rich_edit_wiring.h"
#include "ui/event_loop.h"

namespace lexmere::text::testing {

OwnerWindow::OwnerWindow() : ui::Window("lxTestOwner") { attach(gtk_label_new("owner")); }

ui::Result OwnerWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam l) {
  if (msg == textgui::kMsgReKeyDown) {
    // The virtual key comes in w and the modifier mask in l, kept as a pair for comparison with
    // expected lists.
    keys.emplace_back(static_cast<int>(w), static_cast<unsigned>(l));
    return 0;
  }
  if (msg == textgui::kMsgReNotify) {
    // l points at the sender's notice; the copy keeps it after the message returns, and linkAnswer
    // is returned to the control.
    links.push_back(*reinterpret_cast<const textgui::re_link_notice*>(l));
    return linkAnswer;
  }
  return ui::kNotHandled;
}

void RichEditTest::SetUp() {
  // Runs once: the in-memory settings backend is chosen before GUI init, and the cached result
  // makes every later test skip at once without a display.
  static const bool display = [] {
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    if (!gui::guiInit()) return false;
    textgui::installRichEditLayer();
    return true;
  }();
  if (!display) GTEST_SKIP() << "no display";
  TextTest::SetUp();
  encoding_load_fonts(24, 20, "", {});
  load_standard_fonts();
}

void RichEditTest::closeControl() {
  // The control goes before its owner, and both before the toplevel window; the final pump lets
  // the destroy events run before the next test.
  if (control_) control_->destroy();
  control_.reset();
  if (owner_) owner_->destroy();
  owner_.reset();
  if (window_) gtk_widget_destroy(window_);
  window_ = nullptr;
  pump();
}

void RichEditTest::TearDown() {
  closeControl();
  TextTest::TearDown();
}

std::shared_ptr<textgui::RichEdit> RichEditTest::make(unsigned style, bool textMode) {
  closeControl();
  control_ = textgui::RichEdit::create(style, 1, textMode);
  owner_ = ui::createWindow<OwnerWindow>();
  control_->setOwner(owner_->ref());
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "rich-edit-under-test");
  gtk_window_set_default_size(GTK_WINDOW(window_), 400, 200);
  gtk_container_add(GTK_CONTAINER(window_), control_->widget());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(control_->view()));
  pump();
  return control_;
}

void RichEditTest::pump() {
  // Handlers run in one round may queue more events or ui messages, so five rounds drain what a
  // single pass would leave.
  for (int i = 0; i < 5; ++i) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    ui::dispatchPending();
  }
}

void RichEditTest::focus() {
  gtk_window_present(GTK_WINDOW(window_));
  lxtest::xdotool({"search", "--sync", "--name", "^rich-edit-under-test$", "windowfocus", "--sync"});
  gtk_widget_grab_focus(GTK_WIDGET(control_->view()));
  pump();
}

std::pair<int, int> RichEditTest::charPoint(textgui::RichEdit& c, long offset, GtkTextWindowType window) {
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_offset(c.buffer(), &it, static_cast<int>(offset));
  GdkRectangle r;
  gtk_text_view_get_iter_location(c.view(), &it, &r);
  int x, y;
  // One pixel past the left edge, at half height: a glyph box at x=40, y=10, height 20 gives the
  // buffer point (41, 20).
  gtk_text_view_buffer_to_window_coords(c.view(), window, r.x + 1, r.y + r.height / 2, &x, &y);
  return {x, y};
}

void RichEditTest::screenshot(const std::string& name) {
  pump();
  GdkWindow* gw = gtk_widget_get_window(window_);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
  // If the window cannot be read, no picture is saved and the test carries on.
  if (!shot) return;
  const std::string dir = std::string(LEXMERE_SOURCE_DIR) + "/build/tests/screenshots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  gdk_pixbuf_save(shot, (dir + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

}  // namespace lexmere::text::testing
