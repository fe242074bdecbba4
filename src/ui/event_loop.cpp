#include "ui/event_loop.h"

#include <gtk/gtk.h>

#include <map>
#include <optional>
#include <vector>

#include "ui/dialog_run.h"
#include "ui/keys.h"

namespace ui {

namespace {
EventFilter g_keyFilter;
std::map<int, EventFilter> g_modeless;
int g_nextModelessId = 1;
GMainLoop* g_mainLoop = nullptr;
std::optional<int> g_quitCode;
std::vector<std::function<void()>> g_shutdownHooks;
std::function<void(bool, bool)> g_nestedObserver;
bool g_nestedRefresh = false;
int g_nestedDepth = 0;

bool isKeyEvent(const GdkEvent* e) { return e->type == GDK_KEY_PRESS || e->type == GDK_KEY_RELEASE; }

// An open menu holds the grab. The keys reach the program through the
// window that has the focus all the same, and the filters (the keyboard
// layouts, the rich-edit controls) would give them to its focused field:
// while a menu is open they go to the menu alone.
bool menuOpen() {
  GtkWidget* grab = gtk_grab_get_current();
  return grab && GTK_IS_MENU_SHELL(grab);
}

// A modal dialog holds the grab of its window group. A key that reaches
// another window of the group (the frame keeps the keyboard focus where
// the desktop does not move it to the dialog) is the dialog's, as GTK
// would route it: it is given to the dialog's window before the filters
// see it, which would otherwise type it into the frame's field under the
// dialog, or move and store the field the dialog is about.
void retargetToModalGrab(GdkEvent* e) {
  GtkWidget* w = gtk_get_event_widget(e);
  if (!w) return;
  GtkWidget* own = gtk_widget_get_toplevel(w);
  GtkWidget* grab =
      gtk_window_group_get_current_grab(gtk_window_get_group(GTK_IS_WINDOW(own) ? GTK_WINDOW(own) : nullptr));
  if (!grab || grab == w || gtk_widget_is_ancestor(w, grab)) return;
  GtkWidget* top = gtk_widget_get_toplevel(grab);
  if (!GTK_IS_WINDOW(top) || !gtk_window_get_modal(GTK_WINDOW(top))) return;
  GdkWindow* dialog = gtk_widget_get_window(top);
  if (!dialog) return;
  g_object_unref(e->key.window);
  e->key.window = GDK_WINDOW(g_object_ref(dialog));
}

void dispatchOne(GdkEvent* e, gpointer) {
  if (isKeyEvent(e)) {
    noteShiftKeys(&e->key);
    if (menuOpen()) {
      gtk_main_do_event(e);
      return;
    }
    retargetToModalGrab(e);
    if (g_keyFilter && g_keyFilter(e)) return;
  }
  if (!g_modeless.empty()) {
    // A dialog may close (and unregister) while it looks at the event.
    auto filters = g_modeless;
    for (auto& [id, f] : filters)
      if (f(e)) return;
  }
  gtk_main_do_event(e);
}
}  // namespace

void installDispatch() {
  gdk_event_handler_set(dispatchOne, nullptr, nullptr);
  // F10 belongs to the program's own key table, not to the menu bar.
  if (GtkSettings* s = gtk_settings_get_default()) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(s), "gtk-menu-bar-accel"))
      g_object_set(s, "gtk-menu-bar-accel", "", nullptr);
  }
}

void setKeyFilter(EventFilter f) { g_keyFilter = std::move(f); }

int addModelessFilter(EventFilter f) {
  int id = g_nextModelessId++;
  g_modeless[id] = std::move(f);
  return id;
}

void removeModelessFilter(int id) { g_modeless.erase(id); }

int runMessageLoop() {
  if (!g_quitCode) {
    g_mainLoop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(g_mainLoop);
    g_main_loop_unref(g_mainLoop);
    g_mainLoop = nullptr;
  }
  auto hooks = std::move(g_shutdownHooks);
  g_shutdownHooks.clear();
  for (auto& h : hooks) h();
  int code = g_quitCode.value_or(0);
  g_quitCode.reset();
  return code;
}

void postQuit(int code) {
  g_quitCode = code;
  if (g_mainLoop) g_main_loop_quit(g_mainLoop);
  // Modal dialogs run nested loops: they end first, as closed.
  endRunningDialogs();
}

bool quitPosted() { return g_quitCode.has_value(); }

void addShutdownHook(std::function<void()> f) { g_shutdownHooks.push_back(std::move(f)); }

void dispatchPending() {
  NestedLoop nested;
  // Bounded, so a source that is always ready cannot hold the caller.
  for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

void setNestedLoopObserver(std::function<void(bool begins, bool refreshAfterForm)> f) {
  g_nestedObserver = std::move(f);
}

bool insideNestedLoop() { return g_nestedDepth > 0; }

NestedLoop::NestedLoop(bool refreshAfterForm) {
  if (g_nestedDepth++ > 0) return;
  g_nestedRefresh = refreshAfterForm;
  if (g_nestedObserver) g_nestedObserver(true, refreshAfterForm);
}

NestedLoop::~NestedLoop() {
  if (--g_nestedDepth == 0 && g_nestedObserver) g_nestedObserver(false, g_nestedRefresh);
}

}  // namespace ui
