// Running the layer's modal dialogs, with a hook that lets tests answer
// them.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace ui {

// Called from inside a modal dialog's loop once the dialog is shown; tests
// install one to read the dialog and close it (gtk_dialog_response).
using DialogObserver = std::function<void(GtkDialog*)>;
void setDialogObserver(DialogObserver f);

// Shows the dialog over the active window and runs it modally; answers the
// response. The caller destroys the dialog.
int runDialog(GtkDialog* dialog);

// Ends every dialog that runDialog is running, innermost first, as if
// closed (GTK_RESPONSE_DELETE_EVENT): a quit posted meanwhile must not wait
// for the user to close the modal dialogs over the main loop.
void endRunningDialogs();

// The active top-level window of the program (the owner of boxes and
// dialogs), or nullptr.
GtkWindow* activeToplevel();

}  // namespace ui
