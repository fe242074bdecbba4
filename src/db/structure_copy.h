// FASTMODIFYSTRUCTURE: copies every record of a table into a new table of
// another structure, field by field, converting each value from its old
// type to its new one. The files are read and written directly, without
// the table driver: the new table (made empty by the caller, header
// written) gets the records in the same order; values of variable and
// memo fields are appended to the old table's own heap and memo file,
// which the new table then keeps, and references of fields that keep their
// type are copied as they are.
//
// Values pass from the old type to the new one as text:
// | old type  | text                                                     |
// |-----------|----------------------------------------------------------|
// | C         | the bytes without trailing blanks; all blank: nothing is |
// |           | converted (the new field stays blank)                    |
// | D         | MM/DD/YYYY ("  /  /    " for the empty date)             |
// | I         | the integer in decimal (with its decimals when it has    |
// |           | some)                                                    |
// | M, 0x1C   | the memo's text (.dbt: up to 0x1A; .fpt: the length of   |
// |           | the block header); 0x1C is UTF-16 and read as UTF-8      |
// | N, F      | the digits without leading blanks; all blank: "0"        |
// | V         | the value in the heap                                    |
// | 0x1A      | the UTF-16 text as UTF-8, padding blanks removed         |
// | L, others | the bytes                                                |
// and from text to the new type:
// | new type  | value                                                    |
// |-----------|----------------------------------------------------------|
// | C         | the text, cut to the width                               |
// | D         | YYYYMMDD from a text MM/DD/YYYY                          |
// | I         | the number, rounded, in 1 to 8 bytes by the width        |
// | L         | "T" when the text starts with T, t, Y or y, else "F"     |
// | M, 0x1C   | appended to the memo file (0x1C as UTF-16); the field    |
// |           | gets the block as "%10u" (width 10) or 32 bits LE (4)    |
// | N, F      | the number formatted into the width and decimals         |
// | V         | appended to the heap (var_heap.h); the field gets the    |
// |           | reference                                                |
// | 0x1A      | the text as UTF-16, cut to the length                    |
// A value that does not fit its new field (a number too wide, a text that
// is not a date, a text cut short) is reported; a field whose value does
// not fit stays blank.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/struct_table.h"
#include "runtime/rdd/db_file.h"

namespace lexmere::db {

// The first row whose type is not one is_known_field_type() knows; nullptr when there is none.
const StructRow* first_unknown_type(const std::vector<StructRow>& rows);
// The name two rows share (cut to the stored length, case ignored); "" when
// each row has its own.
std::string repeated_field_name(const std::vector<StructRow>& rows);

struct StructureCopyResult {
  bool done = false;
  std::string error;                 // why it was not done
  std::vector<std::string> reports;  // values that did not fit
};

// Copies the records of the old table (open through `oldTable`, locked by
// the caller) into the new table file, row i of `rows` being field i of
// the new table.
StructureCopyResult copy_into_structure(xb::rdd::DbFile& oldTable, const std::string& oldPath,
                                        const std::string& newPath, const std::vector<StructRow>& rows);

// Registers FASTMODIFYSTRUCTURE.
void register_structure_copy_functions();

}  // namespace lexmere::db
