#include "db/var_heap.h"

#include <optional>

#include <sched.h>

#include <cerrno>
#include <cstring>

#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace codec = xb::rdd::codec;
using xb::rdd::DbFile;

namespace {

constexpr size_t kTrailerSize = 5;
constexpr size_t kPrefixSize = 4;

// Holds heap byte 0 of a shared table for one write. The lock is waited
// for; an unlock that fails is tried again, since a lock left behind would
// stop every other writer.
class HeapLock {
 public:
  HeapLock(DbFile& f, bool shared) : f_(f) {
    if (!shared) return;
    while (!f_.lock(0, 1, true, true)) {
      int e = f_.lastError();
      if (e != EINTR && e != EAGAIN && e != EACCES && e != EDEADLK) {
        failed_ = true;
        return;
      }
      sched_yield();
    }
    held_ = true;
  }
  bool failed() const { return failed_; }
  ~HeapLock() {
    if (!held_) return;
    for (int i = 0; i < 100 && !f_.unlock(0, 1); ++i) sched_yield();
  }
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;

 private:
  DbFile& f_;
  bool held_ = false;
  bool failed_ = false;
};

}  // namespace

// ------------------------------------------------------------------ VarRef --

VarRef VarRef::decode(const uint8_t* p) {
  VarRef r;
  r.blank = p[0] == ' ' && p[1] == ' ' && p[2] == ' ' && p[3] == ' ';
  r.offset = r.blank ? 0 : codec::le32(p);
  r.length = r.blank ? 0 : codec::le16(p + 4);
  return r;
}

void VarRef::encode(uint8_t* p) const {
  if (isEmpty()) {
    std::memset(p, ' ', kSize);
    return;
  }
  codec::putLe32(p, offset);
  codec::putLe16(p + 4, length);
}

// ----------------------------------------------------------------- VarHeap --

std::string VarHeap::pathFor(std::string_view tablePath) {
  std::string name(tablePath);
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  std::string_view ext;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = std::string_view(name).substr(dot);
  bool substringIndex = ext == ".sdx" || ext == ".stp" || ext == ".usdx" || ext == ".ustp";
  return xb::rdd::replaceExtension(name, substringIndex ? ".vdx" : ".var");
}

std::unique_ptr<VarHeap> VarHeap::open(const std::string& path, bool readOnly, bool shared, int* osError) {
  auto f = DbFile::open(path, readOnly ? DbFile::Mode::ReadOnly : DbFile::Mode::ReadWrite, osError);
  if (!f) return nullptr;
  uint8_t first = 0;
  long got = f->readSome(0, &first, 1);
  if (got < 0) {
    if (osError) *osError = f->lastError();
    return nullptr;
  }
  std::unique_ptr<VarHeap> h(new VarHeap(std::move(f), shared));
  h->oldFormat_ = !(got == 1 && first == kNewFormatMark);
  return h;
}

std::unique_ptr<VarHeap> VarHeap::create(const std::string& path, int* osError) {
  auto f = DbFile::createTemp(path, osError);
  if (!f) return nullptr;
  uint8_t mark = kNewFormatMark;
  if (!f->writeAt(0, &mark, 1) || !f->commit()) {
    if (osError) *osError = f->lastError();
    f->discard();
    return nullptr;
  }
  std::unique_ptr<VarHeap> h(new VarHeap(std::move(f), false));
  h->oldFormat_ = false;
  return h;
}

bool VarHeap::read(const VarRef& ref, std::string& out) {
  out.clear();
  if (ref.isEmpty()) return true;
  uint64_t start = ref.offset;
  uint64_t n = ref.length;
  if (n == 0) {
    // A long value: its size prefix is checked against the heap's end
    // before that much is allocated. A short one (at most 65,535 bytes)
    // past the end is simply a short read below.
    int64_t size = file_->size();
    if (size < 0) return false;
    auto end = static_cast<uint64_t>(size);
    uint8_t prefix[kPrefixSize];
    if (start >= end || start + kPrefixSize > end) return true;
    if (!file_->readAt(start, prefix, kPrefixSize)) return file_->lastError() == 0;
    uint32_t p = codec::le32(prefix);
    if (p <= kTrailerSize) return true;
    start += kPrefixSize;
    n = p - kTrailerSize;
    if (start + n > end) return true;
  }
  out.resize(n);
  if (!file_->readAt(start, out.data(), n)) {
    // A reference past the heap's end reads as empty; a failed read is an
    // error.
    out.clear();
    return file_->lastError() == 0;
  }
  return true;
}

bool VarHeap::slotExtent(const VarRef& ref, uint64_t end, uint32_t recNo, uint64_t& bytes, uint64_t& capacity) {
  // An old-format slot names no owner: a damaged reference of another
  // record may cover it too, so it is neither freed nor reused.
  if (oldFormat_) return false;
  uint64_t off = ref.offset;
  if (ref.length != 0) {
    bytes = ref.length + kTrailerSize;
    capacity = bytes;
  } else {
    uint8_t prefix[kPrefixSize];
    if (off + kPrefixSize > end || !file_->readAt(off, prefix, kPrefixSize)) return false;
    uint32_t p = codec::le32(prefix);
    if (p < kTrailerSize) return false;
    capacity = p;
    bytes = uint64_t{p} + kPrefixSize;
  }
  // A reference whose slot runs past the heap's end is damaged: its place
  // is left alone.
  if (off + bytes > end) return false;
  // Only a slot whose trailer names the record being written is its own.
  uint8_t trailer[kTrailerSize];
  if (!file_->readAt(off + bytes - kTrailerSize, trailer, kTrailerSize)) return false;
  return trailer[4] == kTrailerMark && codec::le32(trailer) == recNo;
}

VarHeap::PutResult VarHeap::put(const VarRef& old, std::string_view value, uint32_t recNo) {
  PutResult r;
  // The old slot, when there is one this write may free or reuse.
  bool reusable = false;
  uint64_t oldBytes = 0, capacity = 0;
  if (old.blank) {
    if (value.empty()) {
      r.status = PutStatus::Untouched;
      return r;
    }
  } else if (old.offset != 0) {
    reusable = old.offset < knownEnd_ && slotExtent(old, knownEnd_, recNo, oldBytes, capacity);
    if (!reusable && !oldFormat_) {
      // The heap may have grown since its size was last asked for.
      int64_t size = file_->size();
      if (size < 0) {
        r.status = PutStatus::IoError;
        return r;
      }
      knownEnd_ = static_cast<uint64_t>(size);
      reusable = old.offset < knownEnd_ && slotExtent(old, knownEnd_, recNo, oldBytes, capacity);
    }
  }
  if (value.empty()) {
    r.ref = VarRef::empty();
    if (reusable) r.slotToFree = old.offset;
    return r;
  }

  size_t len = value.size();
  uint64_t needed = oldFormat_ ? len : uint64_t{len} + kTrailerSize;
  bool isLong = needed > kShortSlotLimit;
  uint64_t slotBytes = isLong ? kPrefixSize + uint64_t{len} + kTrailerSize : needed;

  std::string slot;
  slot.reserve(static_cast<size_t>(slotBytes));
  uint8_t num[4];
  if (isLong) {
    codec::putLe32(num, static_cast<uint32_t>(len + kTrailerSize));
    slot.append(reinterpret_cast<const char*>(num), 4);
  }
  slot.append(value);
  if (isLong || !oldFormat_) {
    codec::putLe32(num, recNo);
    slot.append(reinterpret_cast<const char*>(num), 4);
    slot.push_back(static_cast<char>(kTrailerMark));
  }

  uint64_t at;
  std::optional<HeapLock> lock;
  if (reusable && needed <= capacity && slotBytes <= oldBytes) {
    at = old.offset;  // rewritten in its own place: nothing to free
  } else {
    // Appended at the heap's real end, which another writer may have moved.
    lock.emplace(*file_, shared_);
    int64_t size = lock->failed() ? -1 : file_->size();
    if (size < 0) {
      r.status = PutStatus::IoError;
      return r;
    }
    auto end = static_cast<uint64_t>(size);
    if (end + slotBytes > kOffsetLimit) {
      r.status = PutStatus::TooLarge;
      return r;
    }
    if (end == 0 || end == VarRef::kBlankOffset) {
      uint8_t filler = end == 0 ? 0x00 : 0x20;
      if (!file_->writeAt(end, &filler, 1)) {
        r.status = PutStatus::IoError;
        return r;
      }
      ++end;
    }
    if (end + slotBytes > kOffsetLimit) {
      r.status = PutStatus::TooLarge;
      return r;
    }
    at = end;
    if (reusable) r.slotToFree = old.offset;
  }
  if (!file_->writeAt(at, slot.data(), slot.size())) {
    r.status = PutStatus::IoError;
    r.slotToFree = 0;
    return r;
  }
  knownEnd_ = std::max<uint64_t>(knownEnd_, at + slot.size());
  r.ref = VarRef::at(static_cast<uint32_t>(at), isLong ? 0 : static_cast<uint16_t>(len));
  return r;
}

bool VarHeap::markFree(uint64_t offset) {
  uint8_t mark = kFreedMark;
  return file_->writeAt(offset, &mark, 1);
}

}  // namespace lexmere::db
