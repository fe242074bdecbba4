// Typed characters of the database views' drawing areas.
//
// The frame sees every key first and leaves the ones it does not use; of
// those, a printable character without Ctrl or Alt goes to the view as a
// character message, the way the editors expect their first key.
#pragma once

#include <gtk/gtk.h>

namespace lexmere::dbwin::gui {

// A "key-press-event" handler; `window` is the ui::Window* of the view.
gboolean forwardTypedChar(GtkWidget* area, GdkEventKey* e, gpointer window);

}  // namespace lexmere::dbwin::gui
