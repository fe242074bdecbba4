// The structure table: a table's structure as a side table that the user
// edits in a grid view of its own and that LXMODIFYSTRUCTURE then applies
// (modify_structure.h). Its name is the table's with the extension
// ".struct"; its fields:
// | field      | type | width | holds                                      |
// |------------|------|-------|--------------------------------------------|
// | FIELD_NAME | C    | 10    | the new field name                         |
// | FIELD_TYPE | C    | 1     | the new type letter (V a variable field,   |
// |            |      |       | 0x1A / 0x1C the Unicode types)             |
// | FIELD_LEN  | N    | 5     | the new length                             |
// | FIELD_DEC  | N    | 4     | the new decimals                           |
// | FIELD_OLD  | N    | 4     | the old field whose values fill this one;  |
// |            |      |       | 0 for a new, empty field                   |
// | FIELD_ALS  | C    | 255   | the field's display alias                  |
#pragma once

#include <string>
#include <vector>

namespace lexmere::db {

// One row: {name, type, length, decimals, old field number, alias}.
struct StructRow {
  std::string name;
  char type = 'C';
  int len = 0;
  int dec = 0;
  int old = 0;
  std::string alias;
};

// The structure table's name for a table.
std::string struct_table_name(const std::string& table);

// LXCREATESTRUCT: makes the structure table of a table (".dbf" is added to
// a name without extension) and, when the table is a DBF, fills it with a
// row per field, numbered 1, 2, ... as old fields. Answers its name.
std::string lx_create_struct(const std::string& table);

// LXAPPENDSTRUCT: appends to the structure table in the current area a row
// for each field of the table whose name it does not hold yet; the old
// field number is the field's when numbered, else 0. The current record
// stays current.
void lx_append_struct(const std::string& table, bool numbered);

// LXREADSTRUCTFILE: the rows of a structure table in physical order,
// deleted rows included; names, types and aliases trimmed.
std::vector<StructRow> lx_read_struct_file(const std::string& structTable);

// Registers LXCREATESTRUCT, LXAPPENDSTRUCT and LXREADSTRUCTFILE.
void register_struct_table_functions();

}  // namespace lexmere::db
