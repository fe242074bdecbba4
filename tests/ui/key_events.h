// A key event put into the program's event queue for a window, as the X
// server would deliver it (tests: keys through the program's dispatch).
#pragma once

#include <gtk/gtk.h>

#include <string>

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

// A key pressed and released in a window, with the hardware code the
// keyboard map gives it; the events are then delivered.
inline void pressKey(GtkWidget* window, guint keyval, guint state = 0) {
  GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  guint16 code = 0;
  if (gdk_keymap_get_entries_for_keyval(map, keyval, &keys, &n) && n > 0) code = guint16(keys[0].keycode);
  g_free(keys);
  putKeyEvent(window, GDK_KEY_PRESS, keyval, code, state);
  putKeyEvent(window, GDK_KEY_RELEASE, keyval, code, state);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Text typed character by character into a window.
inline void typeKeys(GtkWidget* window, const char* utf8) {
  for (const char* p = utf8; *p; p = g_utf8_next_char(p)) pressKey(window, gdk_unicode_to_keyval(g_utf8_get_char(p)));
}

// The first entry shown inside a widget (a file dialog's name box).
inline GtkWidget* nameEntryOf(GtkWidget* w) {
  if (GTK_IS_ENTRY(w) && gtk_widget_is_drawable(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next) found = nameEntryOf(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

// Answers a file dialog with a name that names a new file or a file
// with a name no other file of its folder begins with: the filter
// (1-based, 0 leaves it) and the folder are chosen, the old name is
// selected with Ctrl+A and the base name typed over it with keys, and
// Return accepts it.
inline void typeFileName(GtkDialog* d, const std::string& path, int filter = 0) {
  GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
  if (filter) {
    GSList* list = gtk_file_chooser_list_filters(fc);
    gtk_file_chooser_set_filter(fc, GTK_FILE_FILTER(g_slist_nth_data(list, guint(filter - 1))));
    g_slist_free(list);
  }
  gchar* folder = g_path_get_dirname(path.c_str());
  gchar* base = g_path_get_basename(path.c_str());
  gtk_file_chooser_set_current_folder(fc, folder);
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  GtkWidget* w = GTK_WIDGET(d);
  // The name box has the keyboard, as after a click into it.
  if (GtkWidget* name = nameEntryOf(w)) gtk_widget_grab_focus(name);
  pressKey(w, GDK_KEY_a, GDK_CONTROL_MASK);
  typeKeys(w, base);
  // The chooser takes the name once it has read the folder.
  for (int i = 0; i < 2000; ++i) {
    gchar* n = gtk_file_chooser_get_filename(fc);
    bool same = n && path == n;
    g_free(n);
    if (same) break;
    g_main_context_iteration(nullptr, TRUE);
  }
  g_free(folder);
  g_free(base);
  pressKey(w, GDK_KEY_Return);
}

}  // namespace lxtest
