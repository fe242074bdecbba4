/*
 * Takes the open-lock byte of a table's file exclusively and keeps the file open for the hold's
 * life; a failed lock marks the hold refused.
 */
#include "runtime/rdd/table_hold.h"

#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/path_util.h"

namespace xb::rdd {

TableHold::TableHold(const std::string& path) : path_(findExisting(path)) {
  int os = 0;
  auto file = DbFile::open(path_, DbFile::Mode::ReadWrite, &os);
  if (!file || file->readOnly()) return;
  if (file->lock(DbfArea::kOpenLockPos, 1, true)) file_ = std::move(file);
  else refused_ = true;
}

std::string tableInUseText(const std::string& table) {
  return "Could not open " + table + " for exclusive access! Please check if the file is open in another application.";
}

}  // namespace xb::rdd
