#include "ui/dialog_run.h"

#include <algorithm>

#include "ui/event_loop.h"

namespace ui {

namespace {
DialogObserver g_observer;
std::vector<GtkDialog*> g_running;  // innermost last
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
  g_running.push_back(dialog);
  int response;
  {
    NestedLoop nested;
    response = gtk_dialog_run(dialog);
  }
  std::erase(g_running, dialog);
  if (observerSource) g_source_remove_by_user_data(dialog);
  return response;
}

void endRunningDialogs() {
  const std::vector<GtkDialog*> running = g_running;
  for (auto it = running.rbegin(); it != running.rend(); ++it)
    if (std::find(g_running.begin(), g_running.end(), *it) != g_running.end())
      gtk_dialog_response(*it, GTK_RESPONSE_DELETE_EVENT);
}

}  // namespace ui
