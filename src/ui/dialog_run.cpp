#include "ui/dialog_run.h"

namespace ui {

namespace {
DialogObserver g_observer;
}

void setDialogObserver(DialogObserver f) { g_observer = std::move(f); }

GtkWindow* activeToplevel() {
  GList* list = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = list; l; l = l->next) {
    auto* w = GTK_WINDOW(l->data);
    if (gtk_window_is_active(w) && gtk_widget_get_visible(GTK_WIDGET(w))) {
      found = w;
      break;
    }
  }
  g_list_free(list);
  return found;
}

int runDialog(GtkDialog* dialog) {
  if (GtkWindow* owner = activeToplevel(); owner && owner != GTK_WINDOW(dialog))
    gtk_window_set_transient_for(GTK_WINDOW(dialog), owner);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  guint observerSource = 0;
  if (g_observer) {
    // Runs inside gtk_dialog_run's loop, once the dialog is up.
    // Default priority: a dialog that keeps its idle work going (a file
    // chooser loading a folder) must not starve the observer.
    observerSource = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          if (g_observer) g_observer(GTK_DIALOG(d));
          return G_SOURCE_REMOVE;
        },
        dialog, nullptr);
  }
  int response = gtk_dialog_run(dialog);
  if (observerSource) g_source_remove_by_user_data(dialog);
  return response;
}

}  // namespace ui
