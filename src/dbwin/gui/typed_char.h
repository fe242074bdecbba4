// Typed characters of the database views' drawing areas.
//
// The frame sees every key first and leaves the ones it does not use; of
// those, a printable character without Ctrl or Alt goes to the view as a
// character message, the way the editors expect their first key.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "ui/window.h"

namespace lexmere::dbwin::gui {

// A "key-press-event" handler; `window` is the ui::Window* of the view.
gboolean forwardTypedChar(GtkWidget* area, GdkEventKey* e, gpointer window);

// The area's typed keys: plain characters through forwardTypedChar, and the
// text of a keyboard-layout key typed into the editor that openEditor opens
// (it answers whether one took the focus), so that the key that opens the
// editor goes through the layout like every key after it.
void connectTypedKeys(GtkWidget* area, ui::Window* window, std::function<bool()> openEditor);

}  // namespace lexmere::dbwin::gui
