// The table's change count and the lock of writers with changes under way
// (dbf_area.h): what ties an index to the changes it holds.
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/rdd_codes.h"

namespace xb::rdd {

namespace {

// The count is written seven bits a byte, each byte with its high bit set:
// a reader of the saved record number around it (the digits, then NUL
// bytes, which it drops) meets no digit, blank, sign or point in it, so
// the number it reads stays the one saved. Four zero bytes (a new table)
// are the count 0.
constexpr uint32_t kCountMask = (1u << 28) - 1;

bool countBytesOurs(const uint8_t* b) {
  const bool zeros = !b[0] && !b[1] && !b[2] && !b[3];
  return zeros || ((b[0] & b[1] & b[2] & b[3]) & 0x80) != 0;
}

uint32_t decodeCount(const uint8_t* b) {
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = count << 7 | (b[i] & 0x7Fu);
  return count;
}

void encodeCount(uint32_t count, uint8_t* b) {
  for (int i = 0; i < 4; ++i, count >>= 7) b[i] = static_cast<uint8_t>(0x80 | (count & 0x7F));
}

}  // namespace

bool DbfArea::keepsChangeCount(const uint8_t* h) {
  if (h[0] != 0x03 && h[0] != 0x83 && h[0] != 0xF5) return false;
  for (size_t i : {22, 23, 28, 29, 30})
    if (h[i]) return false;
  return countBytesOurs(h + kChangeCountAt);
}

void DbfArea::countChangeOf(uint8_t* h) {
  if (keepsChangeCount(h)) encodeCount((decodeCount(h + kChangeCountAt) + 1) & kCountMask, h + kChangeCountAt);
}

bool DbfArea::readChangeCount(uint32_t& count) {
  uint8_t h[32];
  if (!file_ || !file_->readAt(0, h, sizeof h) || !keepsChangeCount(h)) return false;
  count = decodeCount(h + kChangeCountAt);
  return true;
}

bool DbfArea::countChange(bool ending) {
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
  const uint32_t after = (before + 1) & kCountMask;
  if (counted) {
    uint8_t b[4];
    encodeCount(after, b);
    if (!file_->writeAt(kChangeCountAt, b, sizeof b)) return ioFailed(true, "the table's change count");
  }
  return ending ? changesEnd(counted, before, after) : changesBegin(counted, before, after);
}

bool DbfArea::startChanges() {
  if (!file_ || readOnly_) return true;
  if (!countChange(false)) return false;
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
  if (!countChange(true)) return false;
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
