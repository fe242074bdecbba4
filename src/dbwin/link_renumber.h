// Rewriting the record numbers of link marks when records move.
//
// A mark of slot n points at record r of the table that slot names:
//   \X<n.r>visible text\x
// The prefix of a slot is "\X<" n "." (so the prefix of slot 1 never
// matches a mark of slot 10). For each occurrence of the prefix, the digits
// right after it are the record number, and a rule decides its fate:
//   - keep: the mark stays as it is;
//   - renumber: the digits are replaced by the new number;
//   - remove: the prefix, the text up to ">" and the closing "\x" are
//     dropped, the visible text between them stays. A mark without ">" or
//     without its closing "\x" stays as it is.
// A number of more than 32 bits, or no digits at all, is kept. Old-style
// marks (\Xk...) and marks naming a file (\X<file>) have no such prefix and
// are never touched.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// Marks pointing at records first..last move by delta; a delta of 0
// removes them.
struct RenumberRange {
  int64_t first = 0;
  int64_t last = 0;
  int64_t delta = 0;
};

enum class MarkFate { Keep, Renumber, Remove };
struct MarkChange {
  MarkFate fate = MarkFate::Keep;
  uint32_t record = 0;  // the new number for Renumber
};

// A list of ranges, looked up by record: the first range of the list that
// holds a record decides (later ranges only cover what earlier ones left
// free).
class RenumberRanges {
 public:
  RenumberRanges() = default;
  explicit RenumberRanges(const std::vector<RenumberRange>& ranges);
  // The ranges of a script-level array of {first, last, delta}; entries of
  // another shape are skipped.
  static RenumberRanges from_item(const xb::Item& ranges);

  MarkChange change_for(uint32_t record) const;
  bool empty() const { return spans_.empty(); }

 private:
  struct Span {
    int64_t last;
    int64_t delta;
  };
  std::map<int64_t, Span> spans_;  // disjoint, by first record
};

// The sort map as a table of new positions: entry r - 1 is the new number
// of old record r; 0 (a record the sort left out) removes the mark.
MarkChange change_by_map(const std::vector<uint32_t>& map, uint32_t record);

using MarkRule = std::function<MarkChange(uint32_t)>;

// The prefix of the marks of a slot: "\X<" slot ".".
std::string link_mark_prefix(long slot);

// Rewrites the marks of one prefix in a text; true (and out set) when
// anything changed.
bool rewrite_link_marks(std::string_view text, std::string_view prefix, const MarkRule& rule, std::string& out);

}  // namespace lexmere::dbwin
