/*
 * Backs a table up beside itself and puts the backup back, copying the table file and, when one
 * exists, its variable-length heap alongside it.
 */
#include "db/table_backup.h"

#include <unistd.h>

#include "db/table_in_use.h"
#include "db/temp_names.h"
#include "db/var_heap.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

bool back_up_table(const std::string& table) {
  if (!copy_file_safely(table, xb::rdd::replaceExtension(table, ".bak"))) return false;
  std::string heap = VarHeap::pathFor(table), vbk = xb::rdd::replaceExtension(table, ".vbk");
  if (xb::rdd::fileExists(heap)) return copy_file_safely(heap, vbk);
  ::unlink(vbk.c_str());
  return true;
}

bool restore_table_backup(const std::string& table) {
  std::string bak = xb::rdd::replaceExtension(table, ".bak"), vbk = xb::rdd::replaceExtension(table, ".vbk");
  if (!xb::rdd::fileExists(bak)) return false;
  // Not under another open of the table, which would go on with the files
  // the backup replaces.
  xb::rdd::TableHold alone;
  if (!hold_for_replacement(table, alone)) return false;
  // The heap goes back before the table file; without a .vbk the current heap is left as it is.
  if (xb::rdd::fileExists(vbk) && !copy_file_safely(vbk, VarHeap::pathFor(table))) return false;
  return copy_file_safely(bak, table);
}

}  // namespace lexmere::db
