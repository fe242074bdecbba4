#include "db/var_heap.h"

#include <algorithm>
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
// The size of each block a heap kept in memory holds; a read of more than a
// quarter of it goes to the file directly.
constexpr size_t kBlockBytes = 64 * 1024;
// The unit the system writes whole: a process killed in the middle of a
// write leaves each page either as it was or as written.
constexpr uint64_t kPageBytes = 4096;

// Whether a slot lies within one page, so that rewriting it is never cut
// half way by a killed process.
bool withinOnePage(uint64_t offset, uint64_t bytes) { return offset / kPageBytes == (offset + bytes - 1) / kPageBytes; }

// The heaps of this process that hold their lock while they gather values.
std::vector<VarHeap*>& gatheringHeaps() {
  static std::vector<VarHeap*> heaps;
  return heaps;
}

}  // namespace

// The lock is waited for; an unlock that fails is tried again, since a
// lock left behind would stop every other writer.
VarHeap::HeapLock::HeapLock(DbFile& f, bool shared) : f_(f) {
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

VarHeap::HeapLock::~HeapLock() {
  if (!held_) return;
  for (int i = 0; i < 100 && !f_.unlock(0, 1); ++i) sched_yield();
}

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
  // A shared heap is read through a map of the file, whose pages are the
  // file's own: a read sees every write made before it, as a read call
  // would, and costs no call. A heap of the old format is not: its slots
  // carry no trailer that would show the zeros a map gives past the end
  // of a heap cut short by another program.
  if (shared && !h->oldFormat_) h->file_->mapForReading(true);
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

VarHeap::VarHeap(std::unique_ptr<DbFile> f, bool shared) : file_(std::move(f)), shared_(shared) {}

VarHeap::~VarHeap() { stopGathering(); }

bool VarHeap::read(const VarRef& ref, std::string& out, uint32_t recNo, std::optional<uint8_t> first) {
  // A read that met the heap's end before the value's end, or zeros where
  // its trailer belongs, while the file holds the value's place again when
  // asked: another program cut the file and put it back in between. The
  // value is read again; one that still cannot be read whole then is
  // reported, never taken as empty.
  constexpr int kReadsOfRestoredEnd = 8;
  for (int attempt = 1;; ++attempt) {
    endCameBack_ = false;
    if (readSlot(ref, out, recNo, first)) return true;
    if (!endCameBack_ || attempt == kReadsOfRestoredEnd) return false;
  }
}

bool VarHeap::readFirstByte(const VarRef& ref, uint8_t& first) {
  if (ref.isEmpty() || !readBytes(ref.offset, &first, 1)) return false;
  // A map shows zeros past the end of a file cut short within its last
  // page: a zero stands only where the file reaches.
  if (first != 0 || !lastReadMapped()) return true;
  const int64_t now = file_->sizeOnDisk();
  return now >= 0 && static_cast<uint64_t>(now) > ref.offset;
}

bool VarHeap::readSlot(const VarRef& ref, std::string& out, uint32_t recNo, std::optional<uint8_t> first) {
  out.clear();
  fault_ = ReadFault::None;
  slotInDoubt_ = false;
  freedSince_ = false;
  if (ref.isEmpty()) return true;
  // Another process may have moved a value of a shared heap since its
  // reference was read, and marked the old slot free: whatever does not
  // look like the record's own whole slot is put in doubt.
  const bool checked = shared_ && !oldFormat_;
  // The slot runs past the heap's end (at `end`): it was cut off, or the
  // reference is damaged.
  auto endsPast = [&](uint64_t end) {
    out.clear();
    slotInDoubt_ = checked;
    endFoundBefore(end);
    return false;
  };
  // The slot's bytes are not those of a whole slot.
  auto broken = [&] {
    out.clear();
    slotInDoubt_ = checked;
    fault_ = ReadFault::NotWhole;
    return false;
  };
  uint64_t start = ref.offset;
  uint64_t n = ref.length;
  const bool isLong = n == 0;
  if (isLong) {
    // A long value: its size prefix is checked against the heap's end
    // before that much is allocated. A short one (at most 65,535 bytes)
    // past the end is simply a short read below.
    int64_t heapSize = size();
    if (heapSize < 0) return ioFailed();
    auto end = static_cast<uint64_t>(heapSize);
    uint8_t prefix[kPrefixSize];
    if (start + kPrefixSize > end) return endsPast(start + kPrefixSize);
    if (!readBytes(start, prefix, kPrefixSize))
      return file_->lastError() != 0 ? ioFailed() : endsPast(start + kPrefixSize);
    if (first && prefix[0] == kFreedMark) {
      freedSince_ = *first != kFreedMark;
      prefix[0] = *first;
    }
    uint32_t p = codec::le32(prefix);
    // A freed long slot has the mark in the prefix's first byte: the size
    // it gives is not the slot's, and the trailer is not found after it.
    if (p < kTrailerSize) return broken();
    if (prefix[0] == kFreedMark) slotInDoubt_ = checked;
    if (p == kTrailerSize && oldFormat_) return true;
    start += kPrefixSize;
    n = p - kTrailerSize;
    const uint64_t slotEnd = start + n + (oldFormat_ ? 0 : kTrailerSize);
    if (slotEnd > end) return endsPast(slotEnd);
  }
  if (oldFormat_) {
    // An old-format slot carries no trailer to check.
    out.resize(n);
    if (readBytes(start, out.data(), n)) return true;
    return file_->lastError() != 0 ? ioFailed() : endsPast(start + n);
  }
  // The slot is read with its trailer, which must close it: a slot cut
  // off, overwritten or named by a damaged reference does not end so.
  out.resize(n + kTrailerSize);
  if (!readBytes(start, out.data(), out.size()))
    return file_->lastError() != 0 ? ioFailed() : endsPast(start + n + kTrailerSize);
  const auto* trailer = reinterpret_cast<const uint8_t*>(out.data() + n);
  if (trailer[4] != kTrailerMark) {
    // A map shows zeros past the end of a file cut short within its last
    // page: the file's size tells whether it was (or was cut and put back
    // since the read, which endFoundBefore() notes for read()).
    if (lastReadMapped() && !endFoundBefore(start + out.size())) {
      out.clear();
      return false;
    }
    return broken();
  }
  // Zeros inside a value may be the zeros of a cut that another program
  // put back while the bytes were copied, the trailer copied after the
  // file came back whole (through the map), or on a page the cut had not
  // reached yet (a read that found the file whole copies the zeroed tail
  // of the page that holds the new end and the old page after it): such a
  // value is read again, and read() reads it afresh until two copies
  // agree.
  if (std::memchr(out.data(), 0, n) != nullptr) {
    std::string again(out.size(), '\0');
    if (!readBytes(start, again.data(), again.size()) || again != out) {
      out.clear();
      endCameBack_ = true;
      fault_ = ReadFault::CutShort;
      return false;
    }
  }
  if (first && !isLong && n > 0 && static_cast<uint8_t>(out[0]) == kFreedMark) {
    freedSince_ = *first != kFreedMark;
    out[0] = static_cast<char>(*first);
  }
  const uint32_t owner = codec::le32(trailer);
  if (!shared_ && !isLong) ownerRead_ = {ref.offset, ref.length, owner};
  if (owner != recNo || (!isLong && static_cast<uint8_t>(out[0]) == kFreedMark)) slotInDoubt_ = checked;
  out.resize(n);
  return true;
}

bool VarHeap::ioFailed() {
  fault_ = ReadFault::Io;
  return false;
}

bool VarHeap::endFoundBefore(uint64_t end) {
  // The file may be cut and put back between two looks at its size: it is
  // looked at again until both looks agree. A file that never reached
  // `end` as this process saw it holds a damaged reference.
  fault_ = ReadFault::PastEnd;
  for (int look = 0; look < 4; ++look) {
    if (file_->cutShortBefore(end)) {
      fault_ = ReadFault::CutShort;
      return false;
    }
    int64_t now = file_->sizeOnDisk();
    if (now >= 0 && static_cast<uint64_t>(now) >= end) {
      // Read again by read(); should the end keep moving under every
      // read, the file is being cut.
      endCameBack_ = true;
      fault_ = ReadFault::CutShort;
      return true;
    }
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
    if (off + kPrefixSize > end || !readBytes(off, prefix, kPrefixSize)) return false;
    uint32_t p = codec::le32(prefix);
    if (p < kTrailerSize) return false;
    capacity = p;
    bytes = uint64_t{p} + kPrefixSize;
  }
  // A reference whose slot runs past the heap's end is damaged: its place
  // is left alone.
  if (off + bytes > end) return false;
  // Only a slot whose trailer names the record being written is its own.
  if (ref.length != 0 && ownerRead_.offset == ref.offset && ownerRead_.length == ref.length)
    return ownerRead_.owner == recNo;
  uint8_t trailer[kTrailerSize];
  if (!readBytes(off + bytes - kTrailerSize, trailer, kTrailerSize)) return false;
  return trailer[4] == kTrailerMark && codec::le32(trailer) == recNo;
}

VarHeap::PutResult VarHeap::put(const VarRef& old, std::string_view value, uint32_t recNo, bool gather) {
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
      int64_t heapSize = size();
      if (heapSize < 0) {
        r.status = PutStatus::IoError;
        return r;
      }
      knownEnd_ = static_cast<uint64_t>(heapSize);
      reusable = old.offset < knownEnd_ && slotExtent(old, knownEnd_, recNo, oldBytes, capacity);
    }
  }
  if (value.empty()) {
    r.ref = VarRef::empty();
    if (reusable) {
      r.slotToFree = old.offset;
      r.slotToFreeBytes = oldBytes;
    }
    return r;
  }

  size_t len = value.size();
  uint64_t needed = oldFormat_ ? len : uint64_t{len} + kTrailerSize;
  bool isLong = needed > kShortSlotLimit;
  uint64_t slotBytes = isLong ? kPrefixSize + uint64_t{len} + kTrailerSize : needed;

  std::string& slot = slot_;
  slot.clear();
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
  // A reader of a shared table takes no lock and copies a slot while it
  // may be written: there a value always goes to a new slot, which no
  // reader has yet, and the old one is freed once the record names the
  // new one (the reader then finds the freed mark and reads the record
  // again).
  if (!shared_ && reusable && slotBytes == oldBytes && needed == capacity && withinOnePage(old.offset, slotBytes)) {
    at = old.offset;  // rewritten in its own place: nothing to free
  } else {
    // Appended at the heap's real end, which another writer may have moved
    // unless this heap holds the lock already. A value that may wait keeps
    // the lock, taken now, until flush().
    if (gather && shared_ && !gatherLock_ && !startGathering()) {
      r.status = PutStatus::IoError;
      return r;
    }
    if (!gatherLock_) takeLock(lock);
    int64_t heapSize = !gatherLock_ && !lock ? -1 : size();
    if (heapSize < 0) {
      r.status = PutStatus::IoError;
      return r;
    }
    auto end = static_cast<uint64_t>(heapSize);
    if (end + slotBytes > kOffsetLimit) {
      r.status = PutStatus::TooLarge;
      return r;
    }
    if (end == 0 || end == VarRef::kBlankOffset) {
      uint8_t filler = end == 0 ? 0x00 : 0x20;
      if (!writeBytes(end, &filler, 1)) {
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
    if (reusable) {
      r.slotToFree = old.offset;
      r.slotToFreeBytes = oldBytes;
    }
  }
  if (!writeBytes(at, slot.data(), slot.size())) {
    r.status = PutStatus::IoError;
    r.slotToFree = r.slotToFreeBytes = 0;
    return r;
  }
  knownEnd_ = std::max<uint64_t>(knownEnd_, at + slot.size());
  r.ref = VarRef::at(static_cast<uint32_t>(at), isLong ? 0 : static_cast<uint16_t>(len));
  return r;
}

bool VarHeap::markFree(uint64_t offset) {
  uint8_t mark = kFreedMark;
  return writeBytes(offset, &mark, 1);
}

bool VarHeap::markFree(std::vector<SlotExtent> slots, bool inRuns) {
  std::sort(slots.begin(), slots.end(), [](const SlotExtent& a, const SlotExtent& b) { return a.offset < b.offset; });
  // Whether slot k joins the run of marks that slot `first` begins: it
  // follows the slot before it end to end, or (inRuns) within a page; the
  // run stays within one block.
  auto joins = [&](size_t first, size_t k) {
    const SlotExtent& before = slots[k - 1];
    const bool endToEnd = before.offset + before.bytes == slots[k].offset;
    return (endToEnd || (inRuns && slots[k].offset - before.offset <= kPageBytes)) &&
           slots[k].offset - slots[first].offset < kBlockBytes;
  };
  std::string run;
  for (size_t i = 0; i < slots.size();) {
    size_t j = i + 1;
    while (j < slots.size() && joins(i, j)) ++j;
    const uint64_t from = slots[i].offset;
    run.resize(static_cast<size_t>(slots[j - 1].offset - from + 1));
    if (j - i > 1 && !readBytes(from, run.data(), run.size())) return false;
    for (size_t k = i; k < j; ++k) run[static_cast<size_t>(slots[k].offset - from)] = static_cast<char>(kFreedMark);
    if (!writeBytes(from, run.data(), run.size())) return false;
    i = j;
  }
  return true;
}

// ------------------------------------------------------------- the lock --

bool VarHeap::takeLock(std::optional<HeapLock>& lock) {
  // Another heap of this process that gathers values on this file holds
  // the lock: its values go to the file and the lock goes first.
  const std::vector<VarHeap*> holders = shared_ ? gatheringHeaps() : std::vector<VarHeap*>();
  for (VarHeap* other : holders)
    if (other != this && other->file_->sameFileAs(*file_) && !other->flush()) return false;
  lock.emplace(*file_, shared_);
  if (!lock->failed()) return true;
  lock.reset();
  return false;
}

bool VarHeap::startGathering() {
  if (!takeLock(gatherLock_)) return false;
  int64_t end = file_->size();
  if (end < 0) {
    gatherLock_.reset();
    return false;
  }
  knownEnd_ = static_cast<uint64_t>(end);
  gatheringHeaps().push_back(this);
  return true;
}

void VarHeap::stopGathering() {
  if (!gatherLock_) return;
  gatherLock_.reset();
  auto& heaps = gatheringHeaps();
  heaps.erase(std::remove(heaps.begin(), heaps.end(), this), heaps.end());
}

// ------------------------------------------------------ blocks in memory --

bool VarHeap::keepInMemory(bool on) {
  if (on == inMemory_) return true;
  if (!on) {
    if (!flush()) return false;
    inMemory_ = false;
    readBlock_.clear();
    return true;
  }
  int64_t heapSize = file_->size();
  if (heapSize < 0) return false;
  knownEnd_ = static_cast<uint64_t>(heapSize);
  readBlock_.clear();
  inMemory_ = true;
  return true;
}

bool VarHeap::flush() {
  if (!writeAppended()) return false;
  stopGathering();
  return true;
}

bool VarHeap::writeAppended() {
  if (appended_.empty()) return true;
  if (!file_->writeAt(appendedAt_, appended_.data(), appended_.size())) return false;
  appended_.clear();
  return true;
}

bool VarHeap::reachedFile(const VarRef& ref) {
  if (ref.isEmpty() || appended_.empty() || ref.offset < appendedAt_) return true;
  uint64_t bytes = ref.length + (oldFormat_ ? 0 : kTrailerSize);
  if (ref.length == 0) {
    // A long slot: its prefix waits with it.
    auto at = static_cast<size_t>(ref.offset - appendedAt_);
    if (at + kPrefixSize > appended_.size()) return false;
    bytes = kPrefixSize + uint64_t{codec::le32(reinterpret_cast<const uint8_t*>(appended_.data() + at))};
  }
  int64_t end = file_->size();
  return end >= 0 && ref.offset + bytes <= static_cast<uint64_t>(end);
}

int64_t VarHeap::size() {
  if (inMemory_ || gatherLock_) return static_cast<int64_t>(knownEnd_);
  return file_->size();
}

bool VarHeap::readBytes(uint64_t off, void* buf, size_t n) {
  lastReadWaiting_ = false;
  if (!appended_.empty() && off + n > appendedAt_) {
    if (off >= appendedAt_ && off + n <= appendedAt_ + appended_.size()) {
      std::memcpy(buf, appended_.data() + (off - appendedAt_), n);
      lastReadWaiting_ = true;
      return true;
    }
    if (!writeAppended()) return false;
  }
  if (!inMemory_) return file_->readAt(off, buf, n);
  // A read that starts where the one before ended (give or take freed
  // slots) walks the heap in order: a block is read ahead. Any other
  // jumps, and reads only what it asks for.
  const bool walking = off >= lastReadEnd_ && off - lastReadEnd_ <= kPageBytes;
  lastReadEnd_ = off + n;
  if (off >= readBlockAt_ && off + n <= readBlockAt_ + readBlock_.size()) {
    std::memcpy(buf, readBlock_.data() + (off - readBlockAt_), n);
    return true;
  }
  if (walking && n <= kBlockBytes / 4) {
    readBlock_.resize(kBlockBytes);
    long got = file_->readSome(off, readBlock_.data(), kBlockBytes);
    readBlock_.resize(got > 0 ? static_cast<size_t>(got) : 0);
    readBlockAt_ = off;
    if (got < 0) return false;
    if (static_cast<size_t>(got) >= n) {
      std::memcpy(buf, readBlock_.data(), n);
      return true;
    }
  }
  // A large read, or one past the end (readAt() reports which).
  return file_->readAt(off, buf, n);
}

bool VarHeap::writeBytes(uint64_t off, const void* buf, size_t n) {
  uint64_t waitingEnd = appendedAt_ + appended_.size();
  bool appends = appended_.empty() ? off == knownEnd_ : off >= appendedAt_ && off <= waitingEnd;
  if ((inMemory_ || gatherLock_) && appends) {
    if (appended_.empty()) appendedAt_ = off;
    size_t at = static_cast<size_t>(off - appendedAt_);
    if (at + n > appended_.size()) appended_.resize(at + n);
    std::memcpy(appended_.data() + at, buf, n);
    knownEnd_ = std::max<uint64_t>(knownEnd_, appendedAt_ + appended_.size());
    return appended_.size() < kBlockBytes || writeAppended();
  }
  if (!appended_.empty() && off + n > appendedAt_ && !writeAppended()) return false;
  if (!file_->writeAt(off, buf, n)) return false;
  if (!inMemory_) return true;
  // The block read ahead keeps what the file now holds.
  uint64_t from = std::max<uint64_t>(off, readBlockAt_);
  uint64_t to = std::min<uint64_t>(off + n, readBlockAt_ + readBlock_.size());
  if (from < to)
    std::memcpy(readBlock_.data() + (from - readBlockAt_), static_cast<const char*>(buf) + (from - off), to - from);
  return true;
}

}  // namespace lexmere::db
