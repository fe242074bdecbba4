// What a command that must have a table to itself (a structure change, a
// sort that replaces it) says when another open of the table, in another
// program or in another work area, stands in the way.
#pragma once

#include <string>

namespace lexmere::db {

// Logs the refusal and shows it in an error box.
void report_table_in_use(const std::string& table);

}  // namespace lexmere::db
