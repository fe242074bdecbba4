// Selecting between delimiters in a rich-edit control (re_select_between):
// the text around the caret from an opening to a closing delimiter, within
// the caret's line. Positions are character offsets; lines end with "\n".
//
//   1. start: back from the selection end to the line start for the opening
//      delimiter (" " also finds a tab; the later hit counts): the line
//      start without a hit, else the hit + 1 (the hit with include).
//   2. end: forward from start + 1 to the start of the next line for the
//      closing delimiter (" " also finds a tab; the earlier hit counts):
//      that next line start without a hit, else the hit (+ 1 with include).
//   3. An opening delimiter other than " " that was not found, or found at
//      position 0, fails.
//   4. In a table row (a cell mark between start and the line after end)
//      the range keeps inside the cell: without an opening hit start moves
//      two right; with one, start moves one right when the opening
//      delimiter occurs again less than three characters before start (no
//      such hit counting as -1), and end moves three left when there was no
//      closing hit.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace lexmere::text {

struct re_line_text {
  std::u32string_view text;
  // Whether [start, end) holds a table cell mark.
  std::function<bool(long start, long end)> has_cell;
};

// The range to select, or nothing when the selection fails.
std::optional<std::pair<long, long>> re_between(const re_line_text& t, long selection_end, std::u32string_view opening,
                                                std::u32string_view closing, bool include);

}  // namespace lexmere::text
