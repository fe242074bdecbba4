// The slots of writers with changes under way in an index's header (see
// ntx_index.h): taken before a writer's first change, given back once its
// records and keys have reached the files, and found left behind by a
// writer that was killed in between.
#include <cstring>

#include "runtime/rdd/ntx_index.h"

namespace xb::rdd {

bool NtxIndex::slotLeft(int i) {
  const uint64_t at = kWriterSlotLockPos + static_cast<uint64_t>(i);
  if (!file_->lock(at, 1, true, false)) return false;
  file_->unlock(at, 1);
  return true;
}

bool NtxIndex::beginChanges(bool counted, uint32_t before, uint32_t after) {
  if (writerSlot_ >= 0 || file_->readOnly()) return true;
  if (!lockWrite() || !refresh()) return false;
  // Slots whose writers are gone are noted and freed; the first free one
  // is this open's.
  int slot = -1;
  for (int i = 0; i < kWriterSlots; ++i) {
    const uint32_t bit = uint32_t{1} << i;
    if ((h_.writers & bit) && slotLeft(i)) {
      h_.writers &= ~bit;
      h_.buildAgain = true;
    }
    if (slot < 0 && !(h_.writers & bit) && file_->lock(kWriterSlotLockPos + static_cast<uint64_t>(i), 1, true, false))
      slot = i;
  }
  if (slot < 0) {
    unlock();
    problem_ = "cannot change the index: " + std::to_string(kWriterSlots) + " writers have changes under way";
    lockFailed_ = true;
    return false;
  }
  h_.writers |= uint32_t{1} << slot;
  // A count other than `before` stays: the index missed changes made
  // without it, and only a build catches it up.
  if (counted && h_.countsChanges && h_.tableChanges == before) h_.tableChanges = after;
  ++h_.version;
  const bool ok = writeHeader();
  unlock();
  if (!ok) {
    file_->unlock(kWriterSlotLockPos + static_cast<uint64_t>(slot), 1);
    return false;
  }
  writerSlot_ = slot;
  return true;
}

bool NtxIndex::endChanges(bool counted, uint32_t before, uint32_t after) {
  // An index built while the changes were under way has no slot but holds
  // them too.
  const bool follows = counted && h_.countsChanges && !file_->readOnly();
  if (writerSlot_ < 0 && !follows) return true;
  if (!lockWrite() || !refresh()) return false;
  const bool moves = follows && h_.countsChanges && h_.tableChanges == before;
  if (writerSlot_ < 0 && !moves) {
    unlock();
    return true;
  }
  if (moves) h_.tableChanges = after;
  if (writerSlot_ >= 0) h_.writers &= ~(uint32_t{1} << writerSlot_);
  ++h_.version;
  const bool ok = writeHeader();
  unlock();
  // Let go only once the bit is cleared: a slot whose byte is free and
  // whose bit is set is a killed writer's.
  if (ok && writerSlot_ >= 0) {
    file_->unlock(kWriterSlotLockPos + static_cast<uint64_t>(writerSlot_), 1);
    writerSlot_ = -1;
  }
  return ok;
}

bool NtxIndex::leftByKilledWriter() {
  if (h_.buildAgain) return true;
  for (int i = 0; i < kWriterSlots; ++i)
    if (i != writerSlot_ && (h_.writers & (uint32_t{1} << i)) && slotLeft(i)) return true;
  return false;
}

}  // namespace xb::rdd
