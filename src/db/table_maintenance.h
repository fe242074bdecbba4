// The maintenance tools of the database engine: the heap check and
// packing, the database registry and its backups, the substring index and
// the structure change.
#pragma once

namespace lexmere::db {

// Registers the script-level functions of every tool.
void register_table_maintenance_functions();

}  // namespace lexmere::db
