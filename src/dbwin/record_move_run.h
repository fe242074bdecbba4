// A run of record moves (Ctrl+Up, Ctrl+Down held): each move exchanges the
// current record with its neighbour at once; the link marks are renumbered
// once when the run ends, as the rotation the run made: the first record
// went to the latest position and the records between moved one place.
#pragma once

#include <vector>

#include "dbwin/link_renumber.h"

namespace lexmere::dbwin {

struct MoveRun {
  long first = 0;   // where the moved record started; 0: no run
  long latest = 0;  // where it is now
};

// The renumbering ranges of a run from first to latest; none when the
// record is back where it started.
std::vector<RenumberRange> move_run_ranges(long first, long latest);

// Notes one exchange of a and b (the moved record goes from a to b).
void move_run_note(MoveRun& run, long a, long b);

}  // namespace lexmere::dbwin
