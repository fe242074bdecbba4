// What a command that must have a table to itself (a structure change, a
// sort or any command that replaces its files) says when another open of
// the table, in another program or in another work area, stands in the
// way.
#pragma once

#include <string>

#include "runtime/rdd/table_hold.h"

namespace lexmere::db {

// Logs the refusal and shows it in an error box.
void report_table_in_use(const std::string& table);

// Takes `hold` on the table at `path` before its files are replaced
// (nothing to hold when there is no such table yet); false, the refusal
// reported, when another open of the table has it.
bool hold_for_replacement(const std::string& path, xb::rdd::TableHold& hold);

}  // namespace lexmere::db
