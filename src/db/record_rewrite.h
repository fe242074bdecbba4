// Inserting and removing records in the middle of a table by rewriting its
// file (LXRECORDINSERT, LXRECORDZAP).
//
// The rewritten .dbf, built under a temporary name beside the table:
// | part                          | from the old file                         |
// |-------------------------------|-------------------------------------------|
// | header (header length bytes)  | copied; the record count at offset 4      |
// |                               | raised by the records inserted, lowered   |
// |                               | by the records removed                    |
// | records before the position   | copied                                    |
// | inserted records              | blank records (below), or                 |
// | removed records               | left out                                  |
// | the rest                      | copied to the end of the file (the 0x1A)  |
// A blank record: the deletion flag " ", then per field: blanks; zeros for
// I fields and 4-byte memo references; U+0020 in UTF-16LE for Unicode
// character fields; six blanks (the empty reference) for V fields.
//
// Beside it the old table is kept as ".bak" and its heap (.var/.vdx) as
// ".vbk". The heap and memo file are not changed: removed records leave
// their values behind, inserted records have none.
//
// The table is held open exclusively from before the first byte is read
// until the new file has replaced the old one (it appears under the
// table's name already locked), so no other process reads or writes it
// half done. Nothing is overwritten until the new file is complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/rdd/workarea.h"

namespace lexmere::db {

// LXRECORDINSERT(position, count): inserts count blank records before the
// position (count > 0) or removes -count records from it (count < 0) in
// the current table; the record at the position is current afterwards.
// false (the table as it was) while an index order is active, when the
// table cannot be had exclusively, is read-only, or when the position is
// outside the table; false after the run time's write error when the new
// files cannot be written.
bool lx_record_insert(int64_t position, int64_t count);

// The blank record of a structure.
std::vector<uint8_t> blank_record(const std::vector<xb::rdd::FieldDesc>& fields, size_t recordLength);

// Registers LXRECORDINSERT and LXRECORDZAP.
void register_record_rewrite_functions();

}  // namespace lexmere::db
