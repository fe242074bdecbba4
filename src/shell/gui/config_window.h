// The window of a configuration dialog (cfg_dialog.h): the page list
// (id 3999) at the left, the current page in a titled frame to its right,
// "&Apply" (6) and "&Close" (2) at the bottom right. Modeless: it lives
// until Close, Esc or the close box, and owns its model.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "shell/cfg_dialog.h"
#include "ui/window.h"

namespace lexmere::gui {

class LxFrame;

// Shows a dialog over the owner frame (none: no owner) at page firstPage;
// after each Apply the model's own onApplied runs, then dataWindow (may be
// null) gets application message +1.
// Answers the window.
GtkWidget* cfgDialogShow(std::unique_ptr<shell::CfgDialog> model, LxFrame* owner, ui::WindowPtr dataWindow,
                         size_t firstPage);

// The Configuration command (2332): the configuration dialog at page 0.
void configurationDialog(LxFrame* owner, size_t firstPage);
void installConfigurationCommand();

// The model of a dialog window (nullptr for any other widget).
shell::CfgDialog* cfgDialogModel(GtkWidget* window);
// The widget standing for a control id in a dialog window, or nullptr.
GtkWidget* cfgDialogWidget(GtkWidget* window, int id);

}  // namespace lexmere::gui
