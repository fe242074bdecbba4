// The Assist commands that append records to the current table: from
// another table (SAPPEND), from delimited text (APPDELIM) and blank records
// (APPBLANK).
//
// Delimited text: one record per line (lines end with CR LF, CR or LF); a
// line is split at the delimiter (a part ends at each delimiter and at the
// end of the line), the quote character is removed from each part, and the
// first FCOUNT() parts fill the fields in order, converted to each field's
// type. Lines of 32,000 characters or more are refused.
#pragma once

namespace lexmere::db {

// Registers SAPPEND, APPDELIM and APPBLANK.
void register_table_append();

}  // namespace lexmere::db
