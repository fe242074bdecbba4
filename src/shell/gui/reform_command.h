// Reform (command 2344): replaces texts in a table or a text file, asked
// for in two described forms.
#pragma once

namespace lexmere::gui {

// Installs the command's handler in the frames' table.
void installReformCommand();

}  // namespace lexmere::gui
