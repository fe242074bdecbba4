// The Search menu of a database view and the frame's side of its Find
// dialog: opening the dialog (Search, Locate, Seek), running a search and
// moving the view to the field that holds it, Continue forward and
// backward, the similarity searches and the comparison of databases,
// Replace All over the table, and the macro line (Evaluate expression).
#pragma once

#include "shell/gui/frame.h"

namespace lexmere::dbwin::gui {

using lexmere::gui::LxFrame;

void find_dialog_open(LxFrame& frame, int mode);
// The Find button: a new search from the current record.
void search_run(LxFrame& frame);
// Continue (direction 0) or Continue backwards (1); firstField after a new
// search, which looks at the current record's fields from field 1.
void search_continue(LxFrame& frame, int direction, bool firstField = false);
// 0 similar shape, 1 similar meaning, 2 both, 3 compare databases.
void search_similar(LxFrame& frame, int kind);
// Replace and Replace All of a database view: the one pair over every
// field of every record; the dialog closes.
void search_replace_all(LxFrame& frame);
// Evaluates one command line and shows a non-empty answer.
void macro_eval_prompt(const std::string& line);

// The command handlers and the Find dialog's route into the frame.
void installSearchCommands();

}  // namespace lexmere::dbwin::gui
