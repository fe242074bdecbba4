// The times of the index files an area keeps up to date.
//
// An index file older than the last change of its table's files was left
// behind by a program that changed the table without it, and the program
// builds it again when it opens it (ntx_index_check.cpp). An area that
// has the index open changes the table without always writing the index (a
// field no key reads, the record number saved in the header, a freed heap
// slot): after its own writes it sets the index file's time to now, so that
// they never make the index look left behind. It does so when it closes
// the table or the index, and, for a shared table, at an unlock at most
// once a second (another program may open the index meanwhile; a loop of
// locked writes pays for it once a second, not once a record).
//
// Never past a change made by someone without the index. Before its first
// write since it last set the times, at every flush of a shared table, and
// when it sets them, the area looks at the times of the table's files. A
// file changed later than this area last wrote it (DbFile::lastWrite()) and
// later than the index's time holds a change the index may not hold
// (Order::unheldChange): its time is left as it is, so that the index is
// built again at its next open, unless another area that keeps the index
// sets its time past that change first (an area that keeps the index and
// has not set its time yet wrote it). A change another program makes
// between this area's look and its own next write of the same file is
// hidden by that write: the looks before its writes keep that span short.
#include <chrono>
#include <limits>

#include "runtime/rdd/ntx_area.h"

namespace xb::rdd {

namespace {

// How often an unlock sets the index times at most.
constexpr auto kIndexTimesInterval = std::chrono::seconds(1);
// The time of a change that could not be read: later than any.
constexpr timespec kUnknownChange{std::numeric_limits<time_t>::max(), 0};

}  // namespace

timespec NtxArea::noteUnheldChanges(Order& o, bool ownHeld) {
  timespec latest{};
  timespec index{};
  bool indexRead = false;
  for (DbFile* f : dataFiles()) {
    timespec changed = kUnknownChange;
    if (f) f->changedAt(changed);
    if (laterThan(changed, latest)) latest = changed;
    if (ownHeld && f && !laterThan(changed, f->lastWrite())) continue;
    if (!indexRead && !o.index->file().changedAt(index)) index = timespec{};
    indexRead = true;
    if (laterThan(changed, index) && laterThan(changed, o.unheldChange)) o.unheldChange = changed;
  }
  return latest;
}

void NtxArea::beginOwnWrites() {
  if (ownWritesSinceIndexTimes_ || orders_.empty()) return;
  for (auto& o : orders_) noteUnheldChanges(*o, true);
  ownWritesSinceIndexTimes_ = true;
}

void NtxArea::setIndexTimes() {
  if (!ownWritesSinceIndexTimes_) return;
  ownWritesSinceIndexTimes_ = false;
  indexTimesSetAt_ = std::chrono::steady_clock::now();
  for (auto& o : orders_) {
    const timespec latest = noteUnheldChanges(*o, true);
    DbFile& file = o->index->file();
    timespec index{};
    if (file.readOnly() || !file.changedAt(index)) continue;
    if (o->unheldChange.tv_sec || o->unheldChange.tv_nsec) {
      // Set past the change by another area that keeps the index, not by
      // a write of this one.
      if (!laterThan(index, o->unheldChange) || !laterThan(index, file.lastWrite())) continue;
      o->unheldChange = timespec{};
    }
    if (laterThan(latest, index)) file.setChangedNow();
  }
}

bool NtxArea::indexTimesDue() const {
  return !indexTimesSetAt_ || std::chrono::steady_clock::now() - *indexTimesSetAt_ >= kIndexTimesInterval;
}

bool NtxArea::unlock(uint32_t recNo) {
  if (!DbfArea::unlock(recNo)) return false;
  if (!ownWritesSinceIndexTimes_ || !isShared() || !indexTimesDue()) return true;
  // What waits (freed heap slots, the header) is written first.
  if (!flush()) return false;
  setIndexTimes();
  return true;
}

bool NtxArea::writeKeptHeaderBytes(std::string_view bytes, int* osError) {
  beginOwnWrites();
  return DbfArea::writeKeptHeaderBytes(bytes, osError);
}

}  // namespace xb::rdd
