#include "ui/popup_menu.h"

namespace ui {

void prepareTransientMenu(GtkWidget* menu, GtkWidget* attachTo) {
  gtk_menu_attach_to_widget(GTK_MENU(menu), attachTo, nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* m, gpointer) {
                     // "deactivate" comes before the item's "activate": the
                     // menu goes only once the loop is idle again.
                     g_idle_add([](gpointer w) -> gboolean {
                       gtk_widget_destroy(GTK_WIDGET(w));
                       return G_SOURCE_REMOVE;
                     }, m);
                   }),
                   nullptr);
  gtk_widget_show_all(menu);
}

}  // namespace ui
