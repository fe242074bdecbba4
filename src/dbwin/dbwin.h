// The database windows' headless core: the table-access object, the
// display field reads and file information, and the search engine.
#pragma once

namespace lexmere::dbwin {

// Registers the script-level functions of the database windows.
void registerDbwin();

}  // namespace lexmere::dbwin
