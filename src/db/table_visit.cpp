/*
 * TableVisit remembers the selected area, selects area 0 and opens the named table there, shared
 * and read-only. Its destructor closes that area and selects the remembered one again, so a visit
 * does not change which table the caller sees selected.
 */
#include "db/table_visit.h"

#include <string>

#include "db/table_use.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "shell/paths.h"

namespace lexmere::db {

TableVisit::TableVisit(std::string_view table) {
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  previous_ = t.select(0);
  area_ = t.current();
  size_t b = table.find_first_not_of(' ');
  // Spaces are trimmed and ".dbf" is added when the file-name part has no '.'; a blank name leaves
  // opened_ false.
  std::string name = b == std::string_view::npos ? std::string() : shell::path_slashes(table.substr(b, table.find_last_not_of(' ') - b + 1));
  if (!name.empty() && shell::path_basename(name).find('.') == std::string::npos) name += ".dbf";
  try {
    opened_ = !name.empty() && open_in_current_area(xb::rdd::findExisting(xb::rdd::normalisePath(name)), true, true);
  } catch (...) {
    t.select(previous_);
    throw;
  }
}

TableVisit::~TableVisit() {
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  t.close(area_);
  t.select(previous_);
}

}  // namespace lexmere::db
