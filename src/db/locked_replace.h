// The locked single-field write that every edit of a view ends in
// (LXREPLACE), its change log (CACHEING, CACHE) and the locked deletion of
// the current record (LXRECORDDELETE).
//
// A change log entry (CACHE_ENTRY): {record number, field name, new value,
// the caller's extra value}.
#pragma once

#include "runtime/core/item.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::db {

// LXREPLACE(field, value, extra): locks the current record (releasing every
// lock and trying once more when the first try fails), puts the value and
// releases the locks; logs the change while the change log is on. A record
// that another process holds is not written: the log gets "ERROR: Record in
// use by another process!", a window system shows "Record in use by other
// process!" in a box titled "Error", and the result is false.
bool lx_replace(const xb::Item& field, const xb::Item& value, const xb::Item& extra);

// The current record's lock held for a series of changes, taken as
// LXREPLACE takes it; the record is read afresh under it. A record another
// process holds is reported as LXREPLACE reports it and held() is false;
// every lock of the area is released before the report, and the object
// does not touch the area again. Otherwise every lock of the area goes
// with the object.
class HeldRecord {
 public:
  explicit HeldRecord(xb::rdd::WorkArea& w);
  ~HeldRecord();
  HeldRecord(const HeldRecord&) = delete;
  HeldRecord& operator=(const HeldRecord&) = delete;
  bool held() const { return held_; }

 private:
  xb::rdd::WorkArea* w_;  // nullptr once the lock was refused
  bool held_ = false;
};

// Puts a value into field `pos` (named `field` in the change log) of the
// current record, whose lock the caller holds, and logs the change while
// the change log is on; false when the value is refused.
bool lx_put_logged(xb::rdd::WorkArea& w, const xb::Item& field, int pos, const xb::Item& value, const xb::Item& extra);

// LXRECORDDELETE: locks the current record and marks it deleted (the lock
// stays); false when the lock cannot be had.
bool lx_record_delete();

void register_locked_replace_functions();

}  // namespace lexmere::db
