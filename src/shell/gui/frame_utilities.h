// Services the views of all subsystems use through their frame: context
// menus made of copies of the frame's menus, the wait cursor, and the
// colours applied anew.
#pragma once

#include <gtk/gtk.h>

#include <initializer_list>

#include "shell/gui/frame.h"

namespace lexmere::gui {

// A context menu with copies of the frame's top-level menus at the given
// positions (MENU_FIELD, MENU_SEARCH, ...); choosing an item issues its
// command to the frame. Shown at the pointer of `event` (or the pointer
// when null); the menu goes when it closes.
void popupFrameMenus(LxFrame& frame, std::initializer_list<int> positions, const GdkEvent* event);

// The busy cursor over every frame while on.
void waitCursor(bool on);

// Applies the configured colours to the program's windows and tells every
// view (the system-colour-change message).
void applyFrameColors();

}  // namespace lexmere::gui
