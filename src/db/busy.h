// The table a long operation works on. While its name is set (DBFINFORM),
// BUSY is true: the frames refuse to open files and to exit, and commands
// that would change a table refuse to start.
#pragma once

#include <string>

namespace lexmere::db {

void set_busy_table(std::string name);  // "" clears it
const std::string& busy_table();
bool db_busy();

// Registers DBFINFORM and BUSY.
void register_busy_functions();

}  // namespace lexmere::db
