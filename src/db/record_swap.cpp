/*
 * Exchanges the field values of two records in the current area. lx_record_swap checks both
 * numbers against the table, locks both records, reads each into a vector with valuesOf, and
 * writes them crosswise with putValues. Afterwards it releases every lock and goes to record a.
 */
#include "db/record_swap.h"

#include <vector>

#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

std::vector<Item> valuesOf(WorkArea& w, uint32_t rec) {
  w.goTo(rec);
  std::vector<Item> values;
  for (int pos = 1; pos <= w.fieldCount(); ++pos) values.push_back(w.getValue(pos));
  return values;
}

bool putValues(WorkArea& w, uint32_t rec, const std::vector<Item>& values) {
  // Stops at the first failed move or write; fields already written stay written.
  if (!w.goTo(rec)) return false;
  for (size_t i = 0; i < values.size(); ++i)
    if (!w.putValue(static_cast<int>(i) + 1, values[i])) return false;
  return true;
}

Item fnLxRecordSwap(xb::Args& a) { return xb::lgc(lx_record_swap(a.intAt(0), a.intAt(1))); }

}  // namespace

bool lx_record_swap(int64_t a, int64_t b) {
  WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return false;
  int64_t count = w->recCount();
  if (a < 1 || b < 1 || a > count || b > count) return false;
  auto ra = static_cast<uint32_t>(a), rb = static_cast<uint32_t>(b);
  bool grantedA = false, grantedB = false;
  // Record b is locked before a, and a's lock is attempted only when b's was granted.
  bool locked = w->lock(xb::rdd::LockKind::RecordAdd, rb, grantedB) && grantedB &&
                w->lock(xb::rdd::LockKind::RecordAdd, ra, grantedA) && grantedA;
  bool done = false;
  if (locked) {
    std::vector<Item> va = valuesOf(*w, ra);
    std::vector<Item> vb = valuesOf(*w, rb);
    // When a equals b nothing is written, and the swap counts as done.
    done = a == b || (putValues(*w, rb, va) && putValues(*w, ra, vb));
  }
  // Locks are released even when locking failed part way.
  w->unlock(0);
  w->goTo(ra);
  return done;
}

void register_record_swap_functions() { xb::Registry::global().add("LXRECORDSWAP", fnLxRecordSwap, xb::kSideEffect); }

}  // namespace lexmere::db
