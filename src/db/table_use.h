// Opening and closing tables the database layer's way (LXUSE): tables open
// with the default driver, without an alias, and come back to the record
// that was current when they were last closed (the number kept in bytes
// 12-31 of the header, dbf_header.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexmere::db {

struct UseRequest {
  std::string file;
  std::string index;        // opened as the index list when not empty
  std::optional<int> area;  // selected first (0: the lowest free one)
  bool exclusive = false;
};

// LXUSE(file, ...): opens the table in the area (the current one when no
// area is given), closing what was open there without saving its record
// number; goes to the saved record. Answers the table's file handle, or 0
// when an exclusive open cannot lock the file (the area is then empty).
// A table that does not open is logged ("Couldn't open dbf file %s!") and
// abandons the operation with BREAK.
long lx_use(const UseRequest& request);

// LXUSE(): closes the current table, saving its record number in the
// header (only into tables this system writes, opened for writing). When
// nothing was written through the area, the table file keeps its
// modification time. false when no table is open.
bool lx_use_close();

// FILE_LOWER: backslashes as "/", the file-name part in lower case.
std::string file_lower(std::string_view path);
// The table a name means to LXUSE and LXDBCREATE: trimmed, the file-name
// part in lower case, ".dbf" added when the file-name part has no ".".
std::string table_file_name(std::string_view file);
// LXDBFNAMEEXT: the full path of the current area's table, its file-name
// part in lower case; "" when no table is open.
std::string current_table_name();

// Opens a table in the current area with the default driver and no alias,
// after closing what is open there; false when it did not open.
bool open_in_current_area(const std::string& path, bool shared, bool readOnly);

}  // namespace lexmere::db
