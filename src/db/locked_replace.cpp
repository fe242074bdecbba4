/*
 * Writes single fields of the current record under a record lock and, while logging is on, appends
 * each accepted write to a process-wide change log shared by CACHEING, CACHE and lx_put_logged.
 * HeldRecord takes the lock in its constructor and releases every lock of the area in its
 * destructor. Because of this, lx_replace holds the lock only for one write.
 */
#include "db/locked_replace.h"

#include <vector>

#include "db/field_ref.h"
#include "db/script_call.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/log.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;

struct ChangeLog {
  bool on = false;
  Item entries = Item::array();
};

ChangeLog& changeLog() {
  static ChangeLog log;
  return log;
}

xb::rdd::WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

bool lockRecord(xb::rdd::WorkArea& w, uint32_t rec) {
  bool granted = false;
  // Both the call's result and the grant flag must be true; a call that succeeds but is refused
  // counts as no lock.
  return w.lock(xb::rdd::LockKind::Record, rec, granted) && granted;
}

// A refused record lock: the log line, and the box when a window system is
// up.
void reportRecordInUse() {
  shell::log_text("ERROR: Record in use by another process!");
  if (!xb::host().hasGui()) return;
  call_script("LXMESSAGE", {xb::str("Record in use by other process!"), xb::str("Error"), xb::num(16)});
}

Item fnLxReplace(Args& a) { return xb::lgc(lx_replace(a[0], a[1], a[2])); }

Item fnCacheing(Args& a) {
  if (a.isLogical(0)) changeLog().on = a.logAt(0);
  return xb::lgc(changeLog().on);
}

Item fnCache(Args& a) {
  // Any argument, whatever its value, empties the log before it is returned.
  if (a.size() > 0) changeLog().entries = Item::array();
  return changeLog().entries;
}

Item fnLxRecordDelete(Args&) { return xb::lgc(lx_record_delete()); }

}  // namespace

HeldRecord::HeldRecord(xb::rdd::WorkArea& w) : w_(&w) {
  uint32_t rec = w.recNo();
  held_ = lockRecord(w, rec);
  if (!held_) {
    // After the first refusal every lock of this area is dropped before the second and last try.
    w.unlock(0);
    held_ = lockRecord(w, rec);
  }
  if (!held_) {
    // The box runs the window system's loop, in which a view may close
    // this area or open another table in it: the area is let go first.
    w.unlock(0);
    w_ = nullptr;
    reportRecordInUse();
  }
}

HeldRecord::~HeldRecord() {
  if (w_) w_->unlock(0);
}

bool lx_put_logged(xb::rdd::WorkArea& w, const Item& field, int pos, const Item& value, const Item& extra) {
  if (!w.putValue(pos, value)) return false;
  if (changeLog().on) {
    // A field given by number is logged under its name rather than its position.
    Item name = field.isNumeric() ? xb::str(field_at(w, pos).name) : field;
    changeLog().entries.asArray()->items.push_back(xb::makeArray({xb::num(w.recNo()), name, value, extra}));
  }
  return true;
}

bool lx_replace(const Item& field, const Item& value, const Item& extra) {
  xb::rdd::WorkArea* w = currentArea();
  if (!w) return false;
  int pos = field_position(*w, field);
  // A field that does not exist (position 0), or the record past the end, is refused before any
  // lock is taken.
  if (!pos || w->eof()) return false;
  HeldRecord record(*w);
  return record.held() && lx_put_logged(*w, field, pos, value, extra);
}

bool lx_record_delete() {
  xb::rdd::WorkArea* w = currentArea();
  if (!w || w->eof() || !lockRecord(*w, w->recNo())) return false;
  return w->deleteRec();
}

void register_locked_replace_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXREPLACE", fnLxReplace, xb::kSideEffect},
      {"CACHEING", fnCacheing, xb::kSideEffect},
      {"CACHE", fnCache, xb::kSideEffect},
      {"LXRECORDDELETE", fnLxRecordDelete, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
