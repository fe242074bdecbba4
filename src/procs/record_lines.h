// One record as one line of text: delimited (DLMCOPY, CSV_BUILD_RECORD) or
// each field's text after a blank (SDFCOPY).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace xb::rdd {
class WorkArea;
}

namespace lexmere::procs {

// A value as text in the way of its field type (TOSTRING): text as it is,
// numbers without leading blanks, logicals Y/N; types TOSTRING does not
// spell by type are spelled by the value's own type. Dates are written
// yyyy-mm-dd (a blank date as nothing), not in the date format: its
// two-digit years would read back in another century.
std::string field_text(const xb::Item& value, char type);

// The fields joined by delimiter: text fields (C, M, V and the Unicode
// types) as quote + the value, every quote inside doubled, + quote (no
// quoting at all when quote is empty), without trailing blanks except in a
// V value, where they belong to the value; the others as their text without
// trailing blanks.
std::string delimited_record(xb::rdd::WorkArea& area, std::string_view delimiter, std::string_view quote);

// The fields each as its text followed by one blank, after its trimmed name
// and a blank with `names`; trailing blanks removed (the values of RECORD,
// with field_text()'s dates).
std::string spaced_record(xb::rdd::WorkArea& area, bool names);

// Every CR LF, then every remaining LF or CR, made one blank: the imports
// end a line at a lone CR too, so none may stay in a line meant as one.
std::string on_one_line(std::string_view line);

void register_record_line_functions();  // CSV_BUILD_RECORD, ESCAPE_ASCII_MARKS

}  // namespace lexmere::procs
