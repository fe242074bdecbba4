#include "rich_edit_fixture.h"

#include <unistd.h>

#include "shell/gui/gui_startup.h"
#include "text/encoding_registry.h"
#include "text/gui/rich_edit_wiring.h"
#include "ui/event_loop.h"

namespace lexmere::text::testing {

OwnerWindow::OwnerWindow() : ui::Window("lxTestOwner") { attach(gtk_label_new("owner")); }

ui::Result OwnerWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam l) {
  if (msg == textgui::kMsgReKeyDown) {
    keys.emplace_back(static_cast<int>(w), static_cast<unsigned>(l));
    return 0;
  }
  if (msg == textgui::kMsgReNotify) {
    links.push_back(*reinterpret_cast<const textgui::re_link_notice*>(l));
    return linkAnswer;
  }
  return ui::kNotHandled;
}

void RichEditTest::SetUp() {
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
  for (int i = 0; i < 5; ++i) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    ui::dispatchPending();
  }
}

bool RichEditTest::haveProgram(const char* name) {
  gchar* p = g_find_program_in_path(name);
  g_free(p);
  return p != nullptr;
}

void RichEditTest::xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  bool done = false;
  ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                            nullptr, nullptr, &pid, nullptr));
  g_child_watch_add(pid, [](GPid p, gint, gpointer d) { *static_cast<bool*>(d) = true; g_spawn_close_pid(p); }, &done);
  for (int i = 0; i < 100000 && !done; ++i) g_main_context_iteration(nullptr, TRUE);
  for (int i = 0; i < 60; ++i) {
    ui::dispatchPending();
    g_usleep(3000);
  }
}

void RichEditTest::focus() {
  gtk_window_present(GTK_WINDOW(window_));
  xdotool({"search", "--sync", "--name", "^rich-edit-under-test$", "windowfocus", "--sync"});
  gtk_widget_grab_focus(GTK_WIDGET(control_->view()));
  pump();
}

std::pair<int, int> RichEditTest::charPoint(textgui::RichEdit& c, long offset, GtkTextWindowType window) {
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_offset(c.buffer(), &it, static_cast<int>(offset));
  GdkRectangle r;
  gtk_text_view_get_iter_location(c.view(), &it, &r);
  int x, y;
  gtk_text_view_buffer_to_window_coords(c.view(), window, r.x + 1, r.y + r.height / 2, &x, &y);
  return {x, y};
}

void RichEditTest::screenshot(const std::string& name) {
  pump();
  GdkWindow* gw = gtk_widget_get_window(window_);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
  if (!shot) return;
  const std::string dir = std::string(LEXMERE_SOURCE_DIR) + "/build/tests/screenshots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  gdk_pixbuf_save(shot, (dir + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

std::string RichEditTest::run(std::vector<std::string> args, const std::string& input, bool reads) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  gint in = -1, out = -1;
  GSpawnFlags flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
  if (!reads) flags = GSpawnFlags(flags | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid, &in, reads ? &out : nullptr,
                                nullptr, nullptr))
    return {};
  if (!input.empty()) (void)!::write(in, input.data(), input.size());
  close(in);
  bool done = false;
  g_child_watch_add(pid, [](GPid p, gint, gpointer d) { *static_cast<bool*>(d) = true; g_spawn_close_pid(p); }, &done);
  std::string text;
  if (!reads) {
    for (int i = 0; i < 100000 && !done; ++i) g_main_context_iteration(nullptr, TRUE);
    return text;
  }
  GIOChannel* ch = g_io_channel_unix_new(out);
  g_io_channel_set_flags(ch, G_IO_FLAG_NONBLOCK, nullptr);
  g_io_channel_set_encoding(ch, nullptr, nullptr);
  for (int i = 0; i < 20000; ++i) {
    char buf[4096];
    gsize n = 0;
    GIOStatus s = g_io_channel_read_chars(ch, buf, sizeof buf, &n, nullptr);
    text.append(buf, n);
    if (s == G_IO_STATUS_EOF && done) break;
    g_main_context_iteration(nullptr, FALSE);
    if (n == 0) g_usleep(1000);
  }
  g_io_channel_unref(ch);
  close(out);
  return text;
}

}  // namespace lexmere::text::testing
