/*
 * Remembers the selected area when built, opens each table in a free area and records that area,
 * and when destroyed closes every recorded area and reselects the remembered one.
 */
#include "db/scoped_areas.h"

#include "db/table_use.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::db {

using xb::rdd::AreaTable;

ScopedAreas::ScopedAreas() : prev_(AreaTable::global().current()) {}

ScopedAreas::~ScopedAreas() {
  closeAll();
  AreaTable::global().select(prev_);
}

xb::rdd::WorkArea* ScopedAreas::open(const std::string& path, bool shared, bool readOnly) {
  AreaTable& t = AreaTable::global();
  t.select(0);
  if (!open_in_current_area(path, shared, readOnly)) return nullptr;
  areas_.push_back(t.current());
  return t.currentArea();
}

void ScopedAreas::closeAll() {
  for (int n : areas_) AreaTable::global().close(n);
  areas_.clear();
}

}  // namespace lexmere::db
