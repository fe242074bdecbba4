// The imports as C++ functions: TEXT2DBF (delimited text to a table) and
// SQLITE2DBF (one table of a SQLite database to a table). The script-level
// functions of the same names read their arguments into these structures.
// Both tell the user what went wrong (user_message.h) and answer false when
// nothing could be imported.
#pragma once

#include <memory>
#include <string>

#include "procs/export_run.h"
#include "runtime/core/item.h"

namespace lexmere::procs {

struct Text2DbfArgs {
  std::string source;
  std::string target;
  bool utf8 = false;       // a byte-order mark makes the file UTF-8 whatever this says
  std::string delimiter;   // "tab" or "chr(9)" in any case: TAB; empty: one field per line
  std::string quote;       // empty: fields are not quoted
  bool names = false;      // the first line names the fields
  xb::Item status;         // receives "Appending record %d" every 1,000 records
};
bool text_to_dbf(const Text2DbfArgs& args);

struct Sqlite2DbfArgs {
  std::string database;
  std::string table;
  std::string target;
  bool numeric = false;  // integer columns become N fields as wide as their values
  Progress progress;     // bInit(row count), bStep(record number)
  std::string where;     // SQL condition, as typed
};
bool sqlite_to_dbf(const Sqlite2DbfArgs& args);

class SqliteDatabase;
// SQLITE_DBSTRUCT: the structure (an array of FIELD_STRUCT_ROW) a SQLite
// table maps to; NIL when the table has no columns or cannot be read.
xb::Item sqlite_table_structure(const std::shared_ptr<SqliteDatabase>& db, const std::string& table, bool numeric);

}  // namespace lexmere::procs
