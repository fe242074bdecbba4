// The field chooser (command 2281): which fields a view shows and in what
// order, as a list of all fields with a tick each.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "dbwin/db_table.h"

namespace lexmere::dbwin::gui {

// Runs the chooser over the table; OK sets the visible list and runs the
// table's fields-changed notification. False when cancelled. Tests see
// the dialog once it is shown.
bool field_chooser_run(DbTable& t, GtkWindow* parent);
void setFieldChooserObserver(std::function<void(GtkDialog*, GtkTreeView*)> f);

}  // namespace lexmere::dbwin::gui
