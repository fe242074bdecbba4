/*
 * Registers the script functions of each maintenance tool in turn: the heap check and packing, the
 * database registry, the substring index, the structure table, the structure copy and the
 * structure change.
 */
#include "db/table_maintenance.h"

#include "db/db_registry.h"
#include "db/heap_check.h"
#include "db/heap_pack.h"
#include "db/modify_structure.h"
#include "db/struct_table.h"
#include "db/structure_copy.h"
#include "db/substring_index.h"

namespace lexmere::db {

void register_table_maintenance_functions() {
  register_heap_check_functions();
  register_heap_pack_functions();
  register_db_registry_functions();
  register_substring_index_functions();
  register_struct_table_functions();
  register_structure_copy_functions();
  register_modify_structure_functions();
}

}  // namespace lexmere::db
