// Wiring of the tree and syntax windows into the program: the openers that
// TREEBOX, CSYNTBOX and the tree files use, the editor's syntax action, and
// the frame commands "Load a .tree file" (2372) and "Load an .lstree file"
// (2373).
#pragma once

namespace lexmere::compar::gui {

void installComparWindows();

}  // namespace lexmere::compar::gui
