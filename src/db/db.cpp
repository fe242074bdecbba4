/*
 * Gathers the library's start-up registration in one call: registerDb registers the LXMRDD driver
 * first and then each group of script-level functions, one call per group.
 */
#include "db/db.h"

#include "db/assist_functions.h"
#include "db/busy.h"
#include "db/dblayer_functions.h"
#include "db/last_number.h"
#include "db/legacy_names.h"
#include "db/lxm_driver.h"
#include "db/table_functions.h"
#include "db/table_maintenance.h"
#include "db/visible_fields.h"

namespace lexmere::db {

void registerDb() {
  lxmrdd_register();
  register_driver_functions();
  register_table_functions();
  register_navigation_functions();
  register_last_number_functions();
  register_visible_field_functions();
  register_busy_functions();
  register_legacy_names();
  register_dblayer_functions();
  register_table_maintenance_functions();
  register_assist_functions();
}

}  // namespace lexmere::db
