/*
 * Builds a note naming a work area's filter and counting its visible records, visiting each record
 * and then going back to the one that was current.
 */
#include "compar/filter_note.h"

#include "compar/table_access.h"
#include "runtime/core/blanks.h"

namespace lexmere::compar {

std::string filterNote(xb::rdd::WorkArea& a) {
  std::string condition = xb::trimmedSpaces(a.filterText());
  if (condition.empty()) return {};
  uint32_t saved = a.recNo();
  uint32_t count = a.recCount(), kept = 0;
  for (uint32_t r = 1; r <= count; ++r) {
    a.goTo(r);
    if (a.recordVisible()) ++kept;
  }
  a.goTo(saved);
  return "Filter applied: " + condition + " (" + std::to_string(kept) + " of " + std::to_string(count) +
         " records kept)";
}

std::string currentFilterNote() {
  xb::rdd::WorkArea* a = currentArea();
  return a ? filterNote(*a) : std::string();
}

}  // namespace lexmere::compar
