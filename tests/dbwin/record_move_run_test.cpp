// Runs of record moves renumber the links as one rotation.
#include "dbwin/record_move_run.h"

#include <gtest/gtest.h>

namespace lexmere::dbwin {
namespace {

// Where a mark to record r points after the ranges (the first range that
// holds r decides), as RELINK applies them.
long moved(const std::vector<RenumberRange>& ranges, long r) {
  for (const RenumberRange& x : ranges)
    if (r >= x.first && r <= x.last) return r + long(x.delta);
  return r;
}

TEST(RecordMoveRun, ThreeMovesDownAndBackUpRotateTheMarks) {
  MoveRun run;
  move_run_note(run, 4, 5);
  move_run_note(run, 5, 6);
  move_run_note(run, 6, 7);
  EXPECT_EQ(run.first, 4);
  EXPECT_EQ(run.latest, 7);
  auto down = move_run_ranges(run.first, run.latest);
  // 4 went to 7; 5, 6, 7 moved up one place; 3 and 8 stay.
  long expected[][2] = {{3, 3}, {4, 7}, {5, 4}, {6, 5}, {7, 6}, {8, 8}};
  for (auto& e : expected) EXPECT_EQ(moved(down, e[0]), e[1]) << e[0];
  auto up = move_run_ranges(7, 4);
  for (auto& e : expected) EXPECT_EQ(moved(up, e[1]), e[0]) << e[1];
}

TEST(RecordMoveRun, ARunBackToItsStartRenumbersNothing) {
  EXPECT_TRUE(move_run_ranges(5, 5).empty());
  EXPECT_TRUE(move_run_ranges(0, 3).empty());
}

}  // namespace
}  // namespace lexmere::dbwin
