// One record as one delimited line of text (DLMCOPY, CSV_BUILD_RECORD).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace xb::rdd {
class WorkArea;
}

namespace lexmere::procs {

// A value as text in the way of its field type (TOSTRING): text as it is,
// numbers without leading blanks, dates in the date format, logicals Y/N;
// types TOSTRING does not spell by type are spelled by the value's own type.
std::string field_text(const xb::Item& value, char type);

// The fields joined by delimiter: text fields (C, M, V and the Unicode
// types) as quote + the value, every quote inside doubled, + quote (no
// quoting at all when quote is empty), without trailing blanks except in a
// V value, where they belong to the value; the others as their text without
// trailing blanks.
std::string delimited_record(xb::rdd::WorkArea& area, std::string_view delimiter, std::string_view quote);

void register_record_line_functions();  // CSV_BUILD_RECORD, ESCAPE_ASCII_MARKS

}  // namespace lexmere::procs
