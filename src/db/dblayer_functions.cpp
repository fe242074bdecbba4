/*
 * Registers the script functions of each database-layer module through one call, starting with
 * LXDB_INIT$, then the .inf metadata, aliases, link marks, field access and the record and
 * structure functions.
 */
#include "db/dblayer_functions.h"

#include "db/db_param_record.h"
#include "db/field_access.h"
#include "db/field_alias.h"
#include "db/field_range.h"
#include "db/filled_fields.h"
#include "db/link_mark.h"
#include "db/locked_replace.h"
#include "db/lxdb_patterns.h"
#include "db/record_rewrite.h"
#include "db/record_swap.h"
#include "db/record_text.h"
#include "db/record_transpose.h"
#include "db/structure_text.h"
#include "db/table_metadata.h"

namespace lexmere::db {

// Each call adds its own module's functions; none of them depends on what another module has
// registered.
void register_dblayer_functions() {
  register_lxdb_init();
  register_table_metadata_functions();
  register_db_param_functions();
  register_field_alias_functions();
  register_link_mark_functions();
  register_field_access_functions();
  register_locked_replace_functions();
  register_record_text_functions();
  register_record_rewrite_functions();
  register_record_swap_functions();
  register_record_transpose_functions();
  register_field_range_functions();
  register_filled_field_functions();
  register_structure_text_functions();
}

}  // namespace lexmere::db
