#pragma once

#include <gtk/gtk.h>

namespace ui {

// Readies a context menu built for one showing: attached to the widget it
// belongs to, shown, and destroyed once it has closed (after the chosen
// item has been activated). The caller pops it up where it wants it.
void prepareTransientMenu(GtkWidget* menu, GtkWidget* attachTo);

}  // namespace ui
