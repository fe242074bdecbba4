// A key event put into the program's event queue for a window, as the X
// server would deliver it (tests: keys through the program's dispatch).
#pragma once

#include <gtk/gtk.h>

namespace lxtest {

inline void putKeyEvent(GtkWidget* window, GdkEventType type, guint keyval, guint16 hardwareCode, guint state) {
  GdkEvent* e = gdk_event_new(type);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  e->key.keyval = keyval;
  e->key.hardware_keycode = hardwareCode;
  e->key.state = state;
  e->key.send_event = TRUE;
  gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gdk_event_put(e);
  gdk_event_free(e);
}

}  // namespace lxtest
