// The frame's handlers of the database commands: the Field, Assist and
// Record menus, record printing, the record clipboard through the system
// clipboard, and the hooks the views call for cut, paste, appending and
// moving records.
#pragma once

#include <string>
#include <vector>

#include "dbwin/database_dialogs.h"
#include "shell/gui/frame.h"

namespace lexmere::dbwin::gui {

using lexmere::gui::LxFrame;

// What the dialogs need of the frame's view.
ViewSide viewSideOf(LxFrame& frame);

// The internal clipboard's text form put on the system clipboard as RTF
// (and HTML): line ends as blanks.
void records_copy_to_clipboard(DbTable& t);
// The system clipboard's text into the internal clipboard; kept as it is
// while the system clipboard holds this program's last copy.
void clipboard_take_text();

// File configuration (1034): the configuration dialog over the table's
// .inf, at a page (0 its text, 1 "Database info", 2 "Lookup databases");
// dataWindow (may be null) is told after each Apply. Answers the window.
GtkWidget* db_info_dialog(LxFrame& frame, size_t page, ui::WindowPtr dataWindow = nullptr);

void installDatabaseCommands();

}  // namespace lexmere::dbwin::gui
