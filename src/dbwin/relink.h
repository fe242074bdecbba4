// Keeping link marks consistent when records of a table move: the table's
// own marks (slot 0) and the marks of every registered table whose
// lookup[n] names it (slot n) are rewritten, by renumbering ranges or by a
// sort map (link_renumber.h).
//
// A referrer's lookup[n] that has no folder is taken from the referrer's own
// folder, as following the link does, so a same-named table in another
// folder is never mistaken for the renumbered one. The table's own marks
// are rewritten only when it is registered; registered referrers are
// rewritten whether it is or not.
#pragma once

#include <string>
#include <vector>

#include "dbwin/link_renumber.h"
#include "runtime/core/item.h"

namespace lexmere::dbwin {

struct RelinkOutcome {
  long rewritten = 0;  // values stored
  long unstored = 0;   // values that could not be stored (records in use)
};

// Rewrites the marks that point into `table` (the current table when
// empty) by the rule. The current area and record stay as they were.
RelinkOutcome relink(const std::string& table, const MarkRule& rule);
RelinkOutcome relink_ranges(const std::vector<RenumberRange>& ranges);

// The sort map file (BUILDTMPFILE) as new positions by old record.
std::vector<uint32_t> read_sort_map(const std::string& map_file);

// Rewrites one value's marks of a prefix by ranges and stores the value in
// the field of the current record when it changed (LINKTRANS). Answers the
// value, changed or not.
std::string link_trans(const std::string& text, const std::string& prefix, const xb::Item& field,
                       const RenumberRanges& ranges);

// Registers RELINK, LINKTRANS and EVALSWAPPED.
void register_relink_functions();

}  // namespace lexmere::dbwin
