// Windows of the program: C++ objects with a message handler over a GTK
// widget.
//
// Frames and views are held by weak handles (WindowRef). Every delivery of a
// message holds the window alive for the length of its handler, so a handler
// may destroy its own window (or the window that sent to it): the GTK widget
// goes at once, the C++ object when the last running handler returns.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ui/messages.h"

namespace ui {

class Window;
using WindowPtr = std::shared_ptr<Window>;
using WindowRef = std::weak_ptr<Window>;

class Window : public std::enable_shared_from_this<Window> {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  // The widget: a GtkWindow for frames, a child widget for views. Null once
  // the window was destroyed.
  GtkWidget* widget() const { return widget_; }
  bool destroyed() const { return widget_ == nullptr; }
  // The window class ("Lexmere", "lxBrowse", "lxEdit", "lxText", ...).
  const std::string& className() const { return className_; }

  // The message handler; answers kNotHandled for what it leaves to the
  // caller's default processing.
  virtual Result handleMessage(unsigned msg, WParam w, LParam l) { return kNotHandled; }

  // Named window properties.
  void setProp(const std::string& name, intptr_t value) { props_[name] = value; }
  intptr_t prop(const std::string& name) const;
  bool hasProp(const std::string& name) const { return props_.count(name) != 0; }
  void removeProp(const std::string& name) { props_.erase(name); }

  // Timers deliver kMsgTimer with the timer identifier every `ms`
  // milliseconds until killed or the window is destroyed. Setting a timer
  // that exists restarts it.
  void setTimer(unsigned id, unsigned ms);
  void killTimer(unsigned id);

  // Destroys the widget (and with it the child widgets); onDestroy() runs
  // first. Safe to call from the window's own handler and more than once.
  void destroy();

  // The window a widget belongs to (the widget itself or the nearest
  // ancestor that carries a window), or nullptr.
  static Window* fromWidget(GtkWidget* w);
  WindowRef ref() { return weak_from_this(); }

 protected:
  explicit Window(std::string className) : className_(std::move(className)) {}
  // Binds the widget to this window (the window keeps a reference to it).
  void attach(GtkWidget* w);
  // Final destruction: the widget still exists, the object is about to
  // leave the table of live windows.
  virtual void onDestroy() {}

 private:
  static void onWidgetDestroyed(GtkWidget* w, gpointer self);
  void clearTimers();

  std::string className_;
  GtkWidget* widget_ = nullptr;
  std::map<std::string, intptr_t> props_;
  std::map<unsigned, guint> timers_;  // timer id -> GLib source
  friend void registerLive(const WindowPtr&);
};

// Makes a window and keeps it alive until it is destroyed. T's constructor
// must create and attach() its widget.
void registerLive(const WindowPtr& w);
template <class T, class... A>
std::shared_ptr<T> createWindow(A&&... a) {
  std::shared_ptr<T> w(new T(std::forward<A>(a)...));
  registerLive(w);
  return w;
}
// Number of windows alive (tests).
size_t liveWindowCount();

// Sends a message now; kNotHandled when the window is gone.
Result send(const WindowRef& w, unsigned msg, WParam wp = 0, LParam lp = 0);
Result send(Window* w, unsigned msg, WParam wp = 0, LParam lp = 0);
// Posts a message: it is delivered from the main loop when nothing else is
// pending, and dropped when the window is gone by then.
void post(const WindowRef& w, unsigned msg, WParam wp = 0, LParam lp = 0);

}  // namespace ui
