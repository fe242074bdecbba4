/*
 * Implements LXDBTRANSPOSE. lx_db_transpose first reads records first..last in full into former,
 * then inserts F - n records with lx_record_insert when F exceeds n. It then locks the F records
 * from first and writes former[i][j] into field i+1 of record first+j, converted by
 * cast_to_field_type. At the end the locks are released and record first is current.
 */
#include "db/record_transpose.h"

#include <vector>

#include "db/field_access.h"
#include "db/record_rewrite.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

bool lockAll(WorkArea& w, uint32_t first, uint32_t count) {
  // Stops at the first refused lock; locks already taken stay until the caller's unlock(0).
  for (uint32_t rec = first; rec < first + count; ++rec) {
    bool granted = false;
    if (!w.lock(xb::rdd::LockKind::RecordAdd, rec, granted) || !granted) return false;
  }
  return true;
}

Item fnLxDbTranspose(xb::Args& a) { return xb::lgc(lx_db_transpose(a.intAt(0), a.intAt(1))); }

}  // namespace

bool lx_db_transpose(int64_t first, int64_t last) {
  WorkArea* w = currentArea();
  if (!w) return false;
  const int fields = w->fieldCount();
  const int64_t n = last - first + 1;
  // Example: F=5, first=3, last=4 gives n=2. Three records are inserted, then records 3..7 hold in
  // fields 1..2 what fields 1..5 of former records 3 and 4 held.
  if (first < 1 || n < 1 || n > fields || last > static_cast<int64_t>(w->recCount())) return false;
  std::vector<std::vector<Item>> former;
  for (int64_t rec = first; rec <= last; ++rec) {
    w->goTo(static_cast<uint32_t>(rec));
    std::vector<Item> values;
    for (int pos = 1; pos <= fields; ++pos) values.push_back(w->getValue(pos));
    former.push_back(std::move(values));
  }
  if (fields > n && !lx_record_insert(first, fields - n)) return false;
  // The writes go to whatever area is current after the insertion.
  w = currentArea();
  auto top = static_cast<uint32_t>(first);
  bool done = lockAll(*w, top, static_cast<uint32_t>(fields));
  // A false done ends both loops; values already written remain.
  for (int j = 0; done && j < fields; ++j) {
    done = w->goTo(top + static_cast<uint32_t>(j));
    for (int64_t i = 0; done && i < n; ++i) {
      const int pos = static_cast<int>(i) + 1;
      done = w->putValue(pos, cast_to_field_type(former[static_cast<size_t>(i)][static_cast<size_t>(j)],
                                                 w->fields()[static_cast<size_t>(pos - 1)].type));
    }
  }
  w->unlock(0);
  w->goTo(top);
  return done;
}

void register_record_transpose_functions() {
  xb::Registry::global().add("LXDBTRANSPOSE", fnLxDbTranspose, xb::kSideEffect);
}

}  // namespace lexmere::db
