#include "dbwin/record_move_run.h"

namespace lexmere::dbwin {

std::vector<RenumberRange> move_run_ranges(long first, long latest) {
  if (first <= 0 || latest <= 0 || first == latest) return {};
  // The first range wins: marks to the moved record are taken out first.
  if (latest > first) return {{first, first, latest - first}, {first + 1, latest, -1}};
  return {{first, first, latest - first}, {latest, first - 1, +1}};
}

void move_run_note(MoveRun& run, long a, long b) {
  if (!run.first) run.first = a;
  run.latest = b;
}

}  // namespace lexmere::dbwin
