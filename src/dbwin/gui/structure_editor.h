// The structure editor (mode 18) and the print-options view (mode 10) of a
// database: their tables, the checks of every structure cell, leaving the
// editor (apply, discard, stay), applying a structure to its database, and
// the print dialog that follows a closed print-options view.
#pragma once

#include <string>

#include "shell/gui/frame.h"

namespace lexmere::dbwin::gui {

using lexmere::gui::LxFrame;

// Commands 1026 (create) and 1035: the structure table in a new frame
// owned by this one.
void structure_editor_open(LxFrame& frame, bool create);
// The whole structure table checked; a failing row becomes current.
bool structure_validate(LxFrame& frame);
// Run by the database's frame: the structure file applied to its table.
void structure_apply(LxFrame& owner, const std::string& structureFile);
// Command 1043 in a database frame: the layout (.prt) in a new frame.
void print_options_open(LxFrame& frame);

void installStructureEditor();

}  // namespace lexmere::dbwin::gui
