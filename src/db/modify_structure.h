// LXMODIFYSTRUCTURE: applies a table's structure table (struct_table.h).
// A new table is made with the edited structure in a private folder beside
// the table, every record is copied into it and converted
// (structure_copy.h), and it then takes the table's place. The table is
// locked against every other open for the whole change.
//
// Files of words.dbf after a change with backups:
// | file          | holds                                                  |
// |---------------|--------------------------------------------------------|
// | words.dbf     | the table in its new structure                         |
// | words.bak     | the table as it was                                    |
// | words.var     | the heap, with the converted values appended (kept     |
// |               | while a variable field needs it)                       |
// | words.var.bak | the heap as it was: a copy, or the heap itself when no |
// |               | field of the new structure is variable                 |
// | words.dbt     | likewise the memo file (.fpt the same way), kept while |
// | words.dbt.bak | the new table's memo fields use that kind of file      |
// Without backups only the table file is replaced; heap and memo files
// stay as they are.
#pragma once

#include <string>

namespace lexmere::db {

// LXMODIFYSTRUCTURE(table, backup): false when the table did not exist (it
// is then made with the structure), true otherwise, also when the change
// could not be made (the table is then left as it was, with a message).
// A structure with a field type the system does not know is refused before
// anything is written. Values that do not fit their new fields are printed
// to the terminal and logged.
bool lx_modify_structure(const std::string& table, bool backup);

// Registers LXMODIFYSTRUCTURE.
void register_modify_structure_functions();

}  // namespace lexmere::db
