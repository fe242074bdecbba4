// Running and continuing the search of a window (LXCONTINUE) and finding
// the field of the current record that holds it (LXSEARCHINREC).
//
// Each window keeps its search in a history entry: text, mode, the records
// found in order, and where the engine stands. A new search resets the
// entry; continuing walks forward through the records found after a walk
// backward, and otherwise searches on (mode 0 full text, 1 locate, 2 seek,
// 4 compare databases); backward walks the found records and stays on the
// first.
#pragma once

namespace lexmere::dbwin {

void register_search_continue_functions();

}  // namespace lexmere::dbwin
