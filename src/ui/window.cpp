/*
 * Keeps each window's C++ object alive from creation until its widget is destroyed, through a
 * table of strong references, and links a window to its GTK widget by object data and a destroy
 * handler. createWindow registers the object; when the widget goes, onWidgetDestroyed runs
 * onDestroy, stops the timers, unhooks the widget and drops the table's reference. The object
 * itself goes when the last strong reference, perhaps one held by a running send(), is released.
 * Timers and posted messages carry only a WindowRef, so a window gone by delivery time makes
 * send() answer kNotHandled and the message is dropped.
 */
#include "ui/window.h"

#include <unordered_map>

namespace ui {

namespace {
// Every window that has not been destroyed yet holds one strong reference
// here; handlers in progress hold the others.
std::unordered_map<Window*, WindowPtr>& liveWindows() {
  static std::unordered_map<Window*, WindowPtr> live;
  return live;
}
// Key of the widget's object data that points back to its Window; fromWidget walks up the parents
// looking for it.
constexpr const char* kWindowKey = "lx-window";

struct TimerData {
  WindowRef window;
  unsigned id;
};

struct PostedMessage {
  WindowRef window;
  unsigned msg;
  WParam w;
  LParam l;
};
}  // namespace

// Assigning by raw pointer means registering the same window twice still leaves a single table
// entry.
void registerLive(const WindowPtr& w) { liveWindows()[w.get()] = w; }
size_t liveWindowCount() { return liveWindows().size(); }

// Runs when the last strong reference goes; if the widget still exists, this object's handlers and
// back-pointer are removed first so a later destroy signal cannot reach the freed object, and then
// the reference taken in attach is dropped.
Window::~Window() {
  clearTimers();
  if (widget_) {
    g_signal_handlers_disconnect_by_data(widget_, this);
    g_object_set_data(G_OBJECT(widget_), kWindowKey, nullptr);
    g_object_unref(widget_);
  }
}

intptr_t Window::prop(const std::string& name) const {
  auto it = props_.find(name);
  return it == props_.end() ? 0 : it->second;
}

void Window::attach(GtkWidget* w) {
  widget_ = w;
  // Sinks a floating reference or adds one; the destroy handler or the destructor gives it back.
  g_object_ref_sink(w);
  gtk_widget_set_name(w, className_.c_str());
  g_object_set_data(G_OBJECT(w), kWindowKey, this);
  g_signal_connect(w, "destroy", G_CALLBACK(onWidgetDestroyed), this);
}

void Window::onWidgetDestroyed(GtkWidget* w, gpointer self) {
  auto* win = static_cast<Window*>(self);
  auto& live = liveWindows();
  auto it = live.find(win);
  // The table's reference is copied into a local before the entry is erased, so the object
  // survives to the end of this function even when the table held the only strong reference.
  WindowPtr keep = it != live.end() ? it->second : WindowPtr();
  win->onDestroy();
  win->clearTimers();
  g_signal_handlers_disconnect_by_data(w, win);
  g_object_set_data(G_OBJECT(w), kWindowKey, nullptr);
  win->widget_ = nullptr;
  if (it != live.end()) live.erase(it);
  g_object_unref(w);
  // `keep` goes last: the object is freed here unless a handler still runs.
}

void Window::destroy() {
  if (widget_) gtk_widget_destroy(widget_);
}

Window* Window::fromWidget(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w)) {
    if (auto* win = static_cast<Window*>(g_object_get_data(G_OBJECT(w), kWindowKey))) return win;
  }
  return nullptr;
}

void Window::setTimer(unsigned id, unsigned ms) {
  killTimer(id);
  // The old timer is killed even when the window is already destroyed; no new one starts then.
  if (!widget_) return;
  // The source holds a weak handle, and its destroy notify frees this data whenever the source is
  // removed.
  auto* data = new TimerData{weak_from_this(), id};
  timers_[id] = g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer p) -> gboolean {
        auto* t = static_cast<TimerData*>(p);
        send(t->window, kMsgTimer, t->id, 0);
        // Keeps firing until killTimer or clearTimers removes the source.
        return G_SOURCE_CONTINUE;
      },
      data, [](gpointer p) { delete static_cast<TimerData*>(p); });
}

void Window::killTimer(unsigned id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  g_source_remove(it->second);
  timers_.erase(it);
}

void Window::clearTimers() {
  for (auto& [id, source] : timers_) g_source_remove(source);
  timers_.clear();
}

Result send(const WindowRef& w, unsigned msg, WParam wp, LParam lp) {
  WindowPtr p = w.lock();
  // The local strong reference keeps the window alive for the whole handler, even if the handler
  // destroys it.
  if (!p || p->destroyed()) return kNotHandled;
  return p->handleMessage(msg, wp, lp);
}

Result send(Window* w, unsigned msg, WParam wp, LParam lp) {
  if (!w) return kNotHandled;
  // ref() comes from weak_from_this, so a window not owned by a shared_ptr gives an empty handle
  // and the message is not delivered.
  return send(w->ref(), msg, wp, lp);
}

void post(const WindowRef& w, unsigned msg, WParam wp, LParam lp) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer p) -> gboolean {
        auto* m = static_cast<PostedMessage*>(p);
        // Locks the handle only at delivery time, so a window destroyed after post() gets nothing.
        send(m->window, m->msg, m->w, m->l);
        return G_SOURCE_REMOVE;
      },
      new PostedMessage{w, msg, wp, lp}, [](gpointer p) { delete static_cast<PostedMessage*>(p); });
}

}  // namespace ui
