// The backup a command makes of a table before it changes it in place: the
// table is copied to its ".bak", the heap of its variable-length fields
// (".var" or ".vdx") to its ".vbk". Restoring copies both back, so the
// table opens again as it was when the backup was made.
#pragma once

#include <string>

namespace lexmere::db {

// Writes table.bak and, when the table has a heap, table.vbk (each through
// a unique temporary file and a rename); a stale ".vbk" of a table without
// heap is removed. false when a copy could not be written.
bool back_up_table(const std::string& table);

// Puts the ".bak" (and the ".vbk" when the table has a heap) back in place
// of the table; the backup stays. The table must be closed. false when the
// backup is missing, another open of the table stands in the way (which is
// reported) or a copy could not be written.
bool restore_table_backup(const std::string& table);

}  // namespace lexmere::db
