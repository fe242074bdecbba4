// What the field chooser's keys and buttons do to its rows: the rows are
// the table's fields in the order shown, each ticked when it is visible.
#pragma once

#include <string>
#include <vector>

#include "dbwin/db_table.h"

namespace lexmere::dbwin {

struct ChooserRow {
  int field = 0;
  bool selected = false;
};

// The rows of a table: the visible fields in their order, then the others.
std::vector<ChooserRow> chooser_rows(const DbTable& t);
// Space, Insert, keypad plus: every highlighted row takes the opposite of
// the first highlighted row's state. True when exactly one row changed
// (the cursor then moves to the next row).
bool chooser_toggle_highlighted(std::vector<ChooserRow>& rows, const std::vector<size_t>& highlighted);
// Every 'N' and 'I' field takes the opposite of the first such field's state.
void chooser_toggle_numerics(const DbTable& t, std::vector<ChooserRow>& rows);
// Every field whose name ends in "_NOTES" flips.
void chooser_toggle_notes(const DbTable& t, std::vector<ChooserRow>& rows);
// The ticked fields in list order.
std::vector<int> chooser_field_list(const std::vector<ChooserRow>& rows);

}  // namespace lexmere::dbwin
