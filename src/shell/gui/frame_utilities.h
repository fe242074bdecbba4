// Services the views of all subsystems use through their frame: context
// menus made of copies of the frame's menus, the wait cursor, and the
// colours applied anew.
#pragma once

#include <gtk/gtk.h>

#include <initializer_list>
#include <string>

#include "shell/gui/frame.h"

namespace lexmere::gui {

// One entry of a view's context menu: a copy of the frame's top-level menu
// at a position (MENU_FIELD, MENU_SEARCH, ...; a plain number converts to
// this), a single command, or a separator.
struct ContextEntry {
  ContextEntry(int position) : position(position) {}
  static ContextEntry command(int id, std::string text) { return ContextEntry(-1, id, std::move(text)); }
  static ContextEntry separator() { return ContextEntry(-1, 0, {}); }

  int position;
  int commandId = 0;
  std::string text;

 private:
  ContextEntry(int position, int id, std::string text) : position(position), commandId(id), text(std::move(text)) {}
};

// A context menu of the given entries; choosing an item issues its command
// to the frame. A single command is enabled as the frame's menus have it.
// Shown at the pointer of `event` (or the pointer when null); the menu goes
// when it closes.
void popupFrameMenus(LxFrame& frame, std::initializer_list<ContextEntry> entries, const GdkEvent* event);
// The same menu opened from the keyboard: below a rectangle (a caret, a
// row) in a widget's coordinates.
void popupFrameMenus(LxFrame& frame, std::initializer_list<ContextEntry> entries, GtkWidget* widget,
                     const GdkRectangle& at);

// The busy cursor over every frame while on.
void waitCursor(bool on);

// Applies the configured colours to the program's windows and tells every
// view (the system-colour-change message).
void applyFrameColors();

}  // namespace lexmere::gui
