#include "runtime/rdd/memo_file.h"

#include <algorithm>
#include <cstring>

namespace xb::rdd {

std::string MemoFile::read(uint32_t block) {
  constexpr int kReadsOfRestoredEnd = 8;
  for (int attempt = 1;; ++attempt) {
    fault_ = ReadFault::None;
    endCameBack_ = false;
    std::string value = readValue(block);
    if (fault_ == ReadFault::None || !endCameBack_ || attempt == kReadsOfRestoredEnd) return value;
  }
}

std::string MemoFile::endFoundBefore(uint64_t end) {
  // The file may be cut and put back between two looks at its size: it is
  // looked at again until both looks agree.
  fault_ = ReadFault::Damaged;
  for (int look = 0; look < 4; ++look) {
    if (file_->cutShortBefore(end)) {
      fault_ = ReadFault::CutShort;
      break;
    }
    const int64_t now = file_->sizeOnDisk();
    if (now >= 0 && static_cast<uint64_t>(now) >= end) {
      endCameBack_ = true;
      fault_ = ReadFault::CutShort;
      break;
    }
  }
  return {};
}

bool MemoFile::zerosAreTheFiles(const char* bytes, size_t n, uint64_t off) {
  if (!std::memchr(bytes, 0, n)) return true;
  // Whether these bytes came through the map: the read below tells of
  // itself.
  const bool mapped = file_->lastReadMapped();
  // A read that found the file whole before another program cut it copies
  // the zeroed tail of the page that holds the new end, map or not: two
  // copies that differ are a file cut and put back, read again by read().
  std::string again(n, '\0');
  if (readSomeBytes(off, again.data(), n) != static_cast<long>(n) || std::memcmp(again.data(), bytes, n) != 0) {
    endCameBack_ = true;
    fault_ = ReadFault::CutShort;
    return false;
  }
  if (!mapped) return true;
  const int64_t now = file_->sizeOnDisk();
  if (now >= 0 && static_cast<uint64_t>(now) >= off + n) return true;
  endFoundBefore(off + n);
  return false;
}

bool MemoFile::write(uint32_t oldBlock, std::string_view value, uint32_t recNo, uint32_t& newBlock) {
  ownError_ = 0;
  if (value.empty()) {
    newBlock = 0;
    return true;
  }
  const uint64_t bs = static_cast<uint64_t>(blockSize());
  const uint64_t blocks = (value.size() + valueOverhead() + bs - 1) / bs;
  if (blocks > kBlockLimit) {
    ownError_ = EFBIG;
    return false;
  }
  const auto need = static_cast<uint32_t>(blocks);
  encoded_.clear();
  encode(value, encoded_);
  if (!lockAlloc()) return false;
  uint32_t at = oldBlock;
  if (!mayRewrite(oldBlock, recNo, need)) {
    if (!allocate(need, at)) {
      unlockAlloc();
      return false;
    }
    // A value that gets fresh blocks fills them whole, so the file's end
    // stays on a block boundary.
    encoded_.resize(static_cast<size_t>(need * bs), '\0');
  }
  // Rewritten in place, only the value and the layout's bytes beside it
  // change.
  bool ok = writeBytes(static_cast<uint64_t>(at) * bs, encoded_.data(), encoded_.size());
  unlockAlloc();
  if (encoded_.capacity() > kWaitingLimit) std::vector<char>().swap(encoded_);
  if (!ok) return false;
  wroteAt(oldBlock, at, recNo, need);
  newBlock = at;
  return true;
}

bool MemoFile::allocate(uint32_t blocks, uint32_t& first) {
  const uint64_t bs = static_cast<uint64_t>(blockSize());
  const int64_t end = size();
  if (end < 0) return false;
  const uint64_t block = std::max<uint64_t>((static_cast<uint64_t>(end) + bs - 1) / bs, firstValueBlock());
  if (block + blocks > kBlockLimit) {
    ownError_ = EFBIG;
    return false;
  }
  first = static_cast<uint32_t>(block);
  const uint32_t next = first + blocks;
  if (inMemory_) {
    nextFree_ = next;
    nextFreeWaiting_ = true;
    return true;
  }
  uint8_t header[4];
  putNextFree(header, next);
  return file_->writeAt(0, header, sizeof header);
}

bool MemoFile::makeEmpty() {
  waiting_.clear();
  nextFreeWaiting_ = false;
  owners_.clear();
  // The empty header goes over the old one before the file is cut back to
  // it: a kill in between leaves old bytes past the header that no record
  // names, never a file without its header, which no open would take.
  if (!writeEmptyHeader() || !file_->truncate(headerSize())) return false;
  if (inMemory_) {
    const int64_t end = file_->size();
    inMemory_ = end >= 0;
    knownEnd_ = inMemory_ ? static_cast<uint64_t>(end) : 0;
  }
  return true;
}

// ---------------------------------------------------------- owned values --

namespace {
template <typename Owners>
auto ownedAt(Owners& owners, uint32_t block) {
  auto it = std::lower_bound(owners.begin(), owners.end(), block, [](const auto& o, uint32_t b) { return o.block < b; });
  return it != owners.end() && it->block == block ? &*it : nullptr;
}
}  // namespace

bool MemoFile::mayRewrite(uint32_t block, uint32_t recNo, uint32_t blocksNeeded) const {
  // A reader of a shared table takes no lock: a value rewritten where it
  // reads would come out half old, half new.
  if (shared_) return false;
  const Owned* own = block ? ownedAt(owners_, block) : nullptr;
  return own && own->recNo == recNo && own->blocks >= blocksNeeded;
}

void MemoFile::wroteAt(uint32_t oldBlock, uint32_t block, uint32_t recNo, uint32_t blocks) {
  if (block == oldBlock) return;
  if (Owned* old = ownedAt(owners_, oldBlock); old && old->recNo == recNo) old->recNo = 0;
  // Fresh blocks lie past all others; any recorded at or past them belong
  // to a file that has since been cut short.
  while (!owners_.empty() && owners_.back().block >= block) owners_.pop_back();
  owners_.push_back(Owned{block, recNo, blocks});
  if (owners_.size() > kOwnersKept) forgetOldestOwners();
}

void MemoFile::forgetOldestOwners() {
  size_t drop = owners_.size() / 2;
  if (!waiting_.empty()) {
    const uint64_t bs = static_cast<uint64_t>(blockSize());
    const auto firstWaiting = std::lower_bound(owners_.begin(), owners_.end(), waitingAt_,
                                               [bs](const Owned& o, uint64_t at) { return o.block * bs < at; });
    drop = std::min(drop, static_cast<size_t>(firstWaiting - owners_.begin()));
  }
  owners_.erase(owners_.begin(), owners_.begin() + static_cast<std::ptrdiff_t>(drop));
}

// ------------------------------------------------------ values in memory --

bool MemoFile::keepAppendsInMemory() {
  if (inMemory_) return true;
  if (shared_ || file_->readOnly()) return false;
  const int64_t end = file_->size();
  if (end < 0) return false;
  knownEnd_ = static_cast<uint64_t>(end);
  inMemory_ = true;
  return true;
}

bool MemoFile::flush() {
  if (nextFreeWaiting_) {
    uint8_t header[4];
    putNextFree(header, nextFree_);
    if (!file_->writeAt(0, header, sizeof header)) return false;
    nextFreeWaiting_ = false;
  }
  return writeWaiting();
}

bool MemoFile::reachedFile(uint32_t block) {
  const uint64_t bs = static_cast<uint64_t>(blockSize());
  const uint64_t start = static_cast<uint64_t>(block) * bs;
  if (block == 0 || waiting_.empty() || start < waitingAt_) return true;
  const Owned* own = ownedAt(owners_, block);
  const uint64_t end = start + (own ? own->blocks : 1) * bs;
  const int64_t size = file_->size();
  return size >= 0 && end <= static_cast<uint64_t>(size);
}

bool MemoFile::writeWaiting() {
  if (waiting_.empty()) return true;
  if (!file_->writeAt(waitingAt_, waiting_.data(), waiting_.size())) return false;
  waiting_.clear();
  return true;
}

bool MemoFile::writeBytes(uint64_t off, const void* buf, size_t n) {
  if (!inMemory_) return file_->writeAt(off, buf, n);
  const auto* bytes = static_cast<const char*>(buf);
  const uint64_t waitingEnd = waitingAt_ + waiting_.size();
  if (!waiting_.empty() && off >= waitingAt_ && off <= waitingEnd && n < kWaitingLimit) {
    // Into the values waiting (a value rewritten in its own blocks), or
    // appended after them.
    const auto at = static_cast<size_t>(off - waitingAt_);
    if (at + n > waiting_.size()) waiting_.resize(at + n);
    std::memcpy(waiting_.data() + at, bytes, n);
  } else if (off >= knownEnd_) {
    if (!writeWaiting()) return false;
    if (n >= kWaitingLimit) {
      // A large value goes to the file as it is.
      if (!file_->writeAt(off, bytes, n)) return false;
      knownEnd_ = off + n;
      return true;
    }
    waitingAt_ = off;
    waiting_.assign(bytes, bytes + n);
  } else {
    // A value rewritten in its own blocks, below the values waiting.
    if (!waiting_.empty() && off + n > waitingAt_ && !writeWaiting()) return false;
    return file_->writeAt(off, bytes, n);
  }
  knownEnd_ = std::max<uint64_t>(knownEnd_, waitingAt_ + waiting_.size());
  return waiting_.size() < kWaitingLimit || writeWaiting();
}

bool MemoFile::readBytes(uint64_t off, void* buf, size_t n) {
  if (!waiting_.empty() && off + n > waitingAt_) {
    if (off >= waitingAt_ && off + n <= waitingAt_ + waiting_.size()) {
      std::memcpy(buf, waiting_.data() + (off - waitingAt_), n);
      return true;
    }
    if (!writeWaiting()) return false;
  }
  return file_->readAt(off, buf, n);
}

long MemoFile::readSomeBytes(uint64_t off, void* buf, size_t n) {
  if (!waiting_.empty() && off + n > waitingAt_) {
    if (off >= waitingAt_ && off + n <= waitingAt_ + waiting_.size()) {
      std::memcpy(buf, waiting_.data() + (off - waitingAt_), n);
      return static_cast<long>(n);
    }
    if (!writeWaiting()) return -1;
  }
  return file_->readSome(off, buf, n);
}

}  // namespace xb::rdd
