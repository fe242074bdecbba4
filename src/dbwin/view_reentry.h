// The database views re-entered. The window system's loop runs again
// inside a message box, a question or a progress step of code that is
// still at work in its work areas and on its table objects: an edit's
// locked write, a paste going from field to field, a DELETE FOR walking
// the table. Views that paint, refresh, open, edit or close meanwhile
// leave all of that as it is: each table they reach is opened again in a
// work area of theirs when first needed, and closed when the loop has
// ended (not before, even when its view closes); the table object of a
// view that closes is freed only once the code interrupted has finished.
#pragma once

#include <memory>
#include <string>

namespace lexmere::dbwin {

class DbTable;

// The outermost nested loop begins: the area selected now is remembered.
// A loop that only refreshes the views after a form of the code at work
// (share_held) lets a view reach its own table in the area selected now,
// where that code has it open: the filter it shows is set there again.
// Any other table goes to an area of the views' own, as in every loop.
void reentry_begin(bool share_held = false);
// It has ended: the views' own areas close and the area selected at its
// beginning is selected again. Answers whether table objects are kept
// (reentry_keep).
bool reentry_end();
// Whether the views are re-entered now.
bool reentry_active();

// Makes the views' own area of a table current, opening the table there
// (shared, in a free area) when it has none yet. A table that cannot be
// opened a second time (another area holds it exclusively) is reached in
// the area that holds it. false when the table is not current then (an
// empty area is).
bool reentry_select_table(const std::string& file);
// Keeps the table object of a view that closed while the views are
// re-entered: the code interrupted may be one of its own operations.
void reentry_keep(std::unique_ptr<DbTable> table);
// Frees the table objects kept; called once the program is back in its
// main loop, where no code interrupted is left.
void reentry_free_kept();

}  // namespace lexmere::dbwin
