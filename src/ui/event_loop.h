// The message loop of the program on GTK's main loop.
//
// Every event passes one dispatch step, in every loop of the program (the
// main loop, modal dialogs, the pump of long operations): first the key
// filter (the keyboard remapping plugs in here; it may swallow a key), then
// the modeless dialogs, then GTK's own handling.
#pragma once

#include <gdk/gdk.h>

#include <functional>

namespace ui {

// Answers true when it consumed the event.
using EventFilter = std::function<bool(GdkEvent*)>;

// Installs the dispatch step as GDK's event handler. Called once after
// gtk_init.
void installDispatch();
// The key filter, run for key events only; an empty function removes it.
void setKeyFilter(EventFilter f);
// Modeless dialogs register a filter while they are open.
int addModelessFilter(EventFilter f);
void removeModelessFilter(int id);

// Runs the main loop until postQuit(); then runs the shutdown clean-up
// and returns the quit code.
int runMessageLoop();
// Ends the main loop once the current handlers have returned; modal
// dialogs running at that moment end as closed. Before the loop runs, it
// makes the next runMessageLoop() return at once.
void postQuit(int code);
bool quitPosted();
// Clean-up run when the main loop ends (restoring colours and the like).
void addShutdownHook(std::function<void()> f);
// Dispatches every pending event without waiting for more.
void dispatchPending();

// The main loop run again from inside a handler: a modal dialog's loop, or
// the pending events that a long operation dispatches. The code that
// started such a run has not finished. The observer hears when the
// outermost run begins (true) and when it has ended (false), and whether
// that run is only the views' refresh after a form of that code.
void setNestedLoopObserver(std::function<void(bool begins, bool refreshAfterForm)> f);
bool insideNestedLoop();
// Marks a nested run of the main loop for as long as it lives.
class NestedLoop {
 public:
  explicit NestedLoop(bool refreshAfterForm = false);
  ~NestedLoop();
  NestedLoop(const NestedLoop&) = delete;
  NestedLoop& operator=(const NestedLoop&) = delete;
};

}  // namespace ui
