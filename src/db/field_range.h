// The text forms of a field list and of a record scope.
//
// FIELD_RANGE_STRING: comma-separated items, each a field number, a field
// name, GETFIELD(n) or LXFIELDGET(n) (both stand for n), or a range of two
// such items joined by "-" ("2-5", "WORD-3"); any case.
//
// SCOPE_STRING: "ALL" (any case; the text may go on after it) for every
// record, or a first and a last record number joined by "-"; a missing or
// non-positive last means the last record.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/rdd/workarea.h"

namespace lexmere::db {

// FIELDRANGE(text, all): the field numbers in the order written, a range
// running upward only, numbers outside 1..FCOUNT() dropped, duplicates
// kept. With `all`, an empty text means every field.
std::vector<int> field_range(xb::rdd::WorkArea& area, std::string_view text, bool all = false);

struct RecordScope {
  long first = 0;
  long last = 0;
};
// VALIDSCOPE: the records of a scope for a table of `recCount` records;
// false for a scope without "-" or one whose last is below its first.
bool valid_scope(std::string_view scope, long recCount, RecordScope& out);

// Registers FIELDRANGE and VALIDSCOPE.
void register_field_range_functions();

}  // namespace lexmere::db
