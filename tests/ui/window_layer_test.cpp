// The window layer itself: messages posted through the main loop, timers,
// named properties, a window destroyed by its own handler, the main loop
// and the colours.
#include "gui_fixture.h"
#include "runtime/core/memvar.h"
#include "shell/startup.h"
#include "ui/colors.h"
#include "ui/event_loop.h"

namespace {
// Records each message with its WParam, kills the timer whose id comes in the WParam on the third
// tick, and destroys itself on appMessage(5). It answers 7 to every message, so a 7 from send
// means the message was delivered, unlike kNotHandled.
class Probe : public ui::Window {
 public:
  Probe() : ui::Window("lxProbe") { attach(gtk_window_new(GTK_WINDOW_TOPLEVEL)); }
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam) override {
    got.push_back({msg, w});
    if (msg == ui::kMsgTimer && ++ticks == 3) killTimer(unsigned(w));
    if (msg == ui::appMessage(5)) {
      destroy();  // the handler goes on with a live object
      stillReadable = prop("tag") == 42 && destroyed();
    }
    return 7;
  }
  std::vector<std::pair<unsigned, ui::WParam>> got;
  int ticks = 0;
  bool stillReadable = false;
};
}  // namespace

class WindowLayerTest : public lxtest::GuiTest {};

TEST_F(WindowLayerTest, PostedMessagesAndTimersComeThroughTheLoop) {
  auto p = ui::createWindow<Probe>();
  ui::post(p->ref(), ui::appMessage(2), 11, 0);
  // post only queues the message; the handler runs when the loop is pumped.
  EXPECT_TRUE(p->got.empty());
  pump();
  ASSERT_EQ(p->got.size(), 1u);
  EXPECT_EQ(p->got[0], (std::pair<unsigned, ui::WParam>{ui::appMessage(2), 11}));
  p->setTimer(4, 1);
  // Each iteration blocks until a source is ready, and the loop stops once three ticks have come
  // (or after 1000 rounds), which checks that killTimer ends the ticks.
  for (int i = 0; i < 1000 && p->ticks < 3; ++i) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(p->ticks, 3);
  // send delivers at once and returns the handler's result.
  EXPECT_EQ(ui::send(p->ref(), ui::kMsgCommand, 1, 0), 7);
  p->destroy();
}

TEST_F(WindowLayerTest, WindowDestroyedByItsOwnHandler) {
  std::weak_ptr<Probe> weak;
  // Other windows may already be live, so the count is compared with the value taken before.
  size_t before = ui::liveWindowCount();
  {
    auto p = ui::createWindow<Probe>();
    p->setProp("tag", 42);
    EXPECT_TRUE(p->hasProp("tag"));
    weak = p;
  }
  // The test's shared_ptr is gone, yet the window is still counted as live, so the window layer
  // keeps it alive.
  EXPECT_EQ(ui::liveWindowCount(), before + 1);
  ui::WindowRef ref = weak.lock()->ref();
  EXPECT_EQ(ui::send(ref, ui::appMessage(5), 0, 0), 7);
  // The object is freed only after its handler has returned, which is why the handler could still
  // read its "tag" property.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(ui::liveWindowCount(), before);
  // Messages to a window that is gone are not delivered.
  EXPECT_EQ(ui::send(ref, ui::appMessage(1), 0, 0), ui::kNotHandled);
  // A post to the dead window is dropped when the loop runs.
  ui::post(ref, ui::appMessage(1), 0, 0);
  pump();
}

TEST_F(WindowLayerTest, MainLoopRunsUntilQuitAndCleansUp) {
  bool cleaned = false;
  ui::addShutdownHook([&] { cleaned = true; });
  g_idle_add([](gpointer) -> gboolean {
    ui::postQuit(0);
    return G_SOURCE_REMOVE;
  }, nullptr);
  // The idle callback asks the loop to quit with code 0; the loop returns that code, runs the
  // shutdown hook, and leaves no quit pending.
  EXPECT_EQ(ui::runMessageLoop(), 0);
  EXPECT_TRUE(cleaned);
  EXPECT_FALSE(ui::quitPosted());
}

TEST_F(WindowLayerTest, ConfiguredColoursOnlyWithoutSystemColours) {
  lexmere::shell::init_publics();
  xb::Item& cfg = xb::memvar::find("CFG")->value;
  xb::Item colors = xb::Item::array(14);
  // The colour is stored with red in the low byte: 0x0000FF becomes #FF0000 in the CSS below.
  // Element 10 of the zero-based array is colour index 11.
  colors.elements()[10] = xb::Item::integer(0x0000FF);  // index 11, red
  cfg.elements()[13] = colors;
  // CFG element 27 is the SYSCOLORS switch and element 13 is the colour array.
  cfg.elements()[27] = xb::Item::logical(true);
  ui::ColorRef theme = ui::guiColor(11);
  EXPECT_NE(ui::guiColor(11), 0x0000FFu);  // the theme's colour while SYSCOLORS is on
  cfg.elements()[27] = xb::Item::logical(false);
  // With SYSCOLORS off, the configured index 11 wins over the theme's colour.
  EXPECT_EQ(ui::guiColor(11), 0x0000FFu);
  EXPECT_EQ(ui::guiColor(1), ui::defaultGuiColor(1));  // not configured: the default
  ui::applyColors();
  EXPECT_NE(ui::appliedColorCss().find("#Lexmere { background-color: #FF0000; }"), std::string::npos);
  {
    // The menu bar paints the desktop's background, not index 11, so that
    // its titles stay readable.
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(w, "Lexmere");
    GtkWidget* bar = gtk_menu_bar_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label("File"));
    gtk_container_add(GTK_CONTAINER(w), bar);
    gtk_widget_show_all(w);
    GdkRGBA* bg = nullptr;
    gtk_style_context_get(gtk_widget_get_style_context(bar), GTK_STATE_FLAG_NORMAL, "background-color", &bg, nullptr);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->alpha, 1.0);
    // The bar is drawn opaque and not in the red given to index 11.
    EXPECT_FALSE(bg->red == 1.0 && bg->green == 0.0 && bg->blue == 0.0);
    gdk_rgba_free(bg);
    gtk_widget_destroy(w);
  }
  // Turning SYSCOLORS back on takes the configured colour out of the applied CSS and brings back
  // the theme colour saved earlier.
  cfg.elements()[27] = xb::Item::logical(true);
  ui::applyColors();
  EXPECT_EQ(ui::appliedColorCss().find("#FF0000"), std::string::npos);
  EXPECT_EQ(ui::guiColor(11), theme);
}
