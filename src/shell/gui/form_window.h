// The form builder: a described dialog (shell/dialog_model.h) as a GTK
// window whose controls stand at the rectangles of shell/form_layout.h,
// laid out again when the window is widened, with OK, Cancel and Help,
// F1, Esc and Alt+F9. Modal forms run on ui::runDialog; modeless ones stay
// open (OK applies) until Cancel.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "runtime/core/item.h"
#include "shell/dialog_model.h"

namespace lexmere::gui {

// Runs a form for the host: modally (a FormResult) or modelessly.
int runFormWindow(shell::Dialog& dialog, bool modeless);

// The form font: the desktop's GUI font two points larger, made once and
// kept until dialogFontsFree() (the configuration changed the sizes).
const std::string& dialogFont();
void dialogFontsFree();

// The forms' text_mode flag (0 graphic, 1 text), set by the frames' text
// mode command and toggled by Alt+F9 in a form.
bool formsTextMode();
void setFormsTextMode(bool on);

// Rich fields and the record editor come from the text and database
// windows when they are there; until then a form shows plain fields.
// A factory answers the widget for an item and how to read and write it.
struct FormFieldFactory {
  std::function<GtkWidget*(const shell::DialogItem& item)> create;
  std::function<std::string(GtkWidget*)> read;
  std::function<void(GtkWidget*, const std::string&)> write;
  // The record editor stores the edit in progress.
  std::function<void(GtkWidget*)> storePending;
  // Rich fields: adds text at the end, the caret after it (the console).
  std::function<void(GtkWidget*, const std::string&)> append;
  // Rich fields: the display mode (0 graphic, 1 text).
  std::function<void(GtkWidget*, bool)> setTextMode;
};
void setRichFieldFactory(FormFieldFactory f);    // types 0, 128, 256, 512
void setRecordEditorFactory(FormFieldFactory f);  // type 8
// The rich-field factory installed, or one without functions.
const FormFieldFactory& richFieldFactory();

// The window of the form that runs now (tests), or null.
GtkWidget* currentFormWindow();

// Around a modal run: the active frame is refreshed, its table checked
// and the focus given back afterwards (installed at start-up).
void installFormHooks();

}  // namespace lexmere::gui
