// The table's change count and the lock of writers with changes under way
// (dbf_area.h): what ties an index to the changes it holds.
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/rdd_codes.h"

namespace xb::rdd {

bool DbfArea::keepsChangeCount(const uint8_t* h) {
  if (h[0] != 0x03 && h[0] != 0x83 && h[0] != 0xF5) return false;
  for (size_t i : {22, 23, 28, 29, 30})
    if (h[i]) return false;
  return true;
}

bool DbfArea::readChangeCount(uint32_t& count) {
  uint8_t h[32];
  if (!file_ || !file_->readAt(0, h, sizeof h) || !keepsChangeCount(h)) return false;
  count = codec::le32(h + kChangeCountAt);
  return true;
}

bool DbfArea::startChanges() {
  if (!file_ || readOnly_) return true;
  if (!file_->lock(kChangeCountLockPos, 1, true, true)) {
    raise(EG_LOCK, EDBF_LOCK, "cannot lock the table's change count", path_, file_->lastError());
    return false;
  }
  struct Release {
    DbFile& file;
    ~Release() { file.unlock(kChangeCountLockPos, 1); }
  } release{*file_};
  uint32_t before = 0;
  const bool counted = readChangeCount(before);
  const uint32_t after = before + 1;
  if (counted) {
    uint8_t b[4];
    codec::putLe32(b, after);
    if (!file_->writeAt(kChangeCountAt, b, sizeof b)) return ioFailed(true, "the table's change count");
  }
  if (!changesBegin(counted, before, after)) return false;
  // Granted at once but while an index is built from the records.
  file_->lock(kChangesUnderWayLockPos, 1, false, true);
  changesUnderWay_ = true;
  changesBegan_ = std::chrono::steady_clock::now();
  return true;
}

bool DbfArea::endChangesWhenDue() {
  return !changesUnderWay_ || std::chrono::steady_clock::now() - changesBegan_ < kChangesSpan || endChanges();
}

bool DbfArea::endChanges() {
  if (!changesUnderWay_) return true;
  if (!changesEnd()) return false;
  file_->unlock(kChangesUnderWayLockPos, 1);
  changesUnderWay_ = false;
  return true;
}

bool DbfArea::holdChanges() {
  if (!file_ || changesUnderWay_ || changesHeld_) return false;
  if (!file_->lock(kChangeCountLockPos, 1, true, true)) return false;
  if (!file_->lock(kChangesUnderWayLockPos, 1, true, false)) {
    file_->unlock(kChangeCountLockPos, 1);
    return false;
  }
  changesHeld_ = true;
  return true;
}

void DbfArea::releaseChanges() {
  if (!changesHeld_) return;
  file_->unlock(kChangesUnderWayLockPos, 1);
  file_->unlock(kChangeCountLockPos, 1);
  changesHeld_ = false;
}

}  // namespace xb::rdd
