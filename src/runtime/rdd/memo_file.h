// The memo file beside a table: values of M fields (and of the Unicode memo
// type) kept in blocks, the record holding the number of the first block.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/rdd/db_file.h"

namespace xb::rdd {

class MemoFile {
 public:
  virtual ~MemoFile() = default;

  // The value stored from `block` on. A block number that lies outside the
  // file, or a stored length that runs past its end, reads as the empty
  // value (*damaged set): a damaged pointer must not stop the rest of the
  // record from being read.
  virtual std::string read(uint32_t block, bool* damaged = nullptr) = 0;
  // Stores the value of record `recNo` that replaces the one at oldBlock,
  // and answers the block that now holds it (0 for the empty value). New
  // blocks are taken at the real end of the file, whatever its header says.
  // false when a write failed (the error in lastError(): EFBIG when the
  // file would pass its 32-bit block numbers).
  virtual bool write(uint32_t oldBlock, std::string_view value, uint32_t recNo, uint32_t& newBlock) = 0;
  // Whether the format can hold this value whole.
  virtual bool canHold(std::string_view) const { return true; }
  virtual const char* extension() const = 0;
  virtual int blockSize() const = 0;
  // The records have been renumbered or the file emptied: what this open
  // knew of the owners of blocks no longer holds.
  void forgetOwners() { owners_.clear(); }

  DbFile& file() { return *file_; }
  int lastError() const { return ownError_ ? ownError_ : file_ ? file_->lastError() : 0; }

 protected:
  explicit MemoFile(std::unique_ptr<DbFile> f, bool shared) : file_(std::move(f)), shared_(shared) {}
  // Shared tables serialise the allocation of new blocks between writers
  // with a lock on this byte of the memo file.
  static constexpr uint64_t kAllocLockPos = 1000000000ULL;
  static constexpr uint64_t kBlockLimit = 0xFFFFFFFFULL;
  bool lockAlloc() { return !shared_ || file_->lock(kAllocLockPos, 1, true, true); }
  void unlockAlloc() {
    if (shared_) file_->unlock(kAllocLockPos, 1);
  }
  // The first block of a new value of `blocks` blocks at the file's real
  // end (never below `lowest`); false with lastError() set when the file
  // cannot be read or the blocks would pass the 32-bit block numbers.
  bool endBlock(uint64_t blockBytes, uint32_t lowest, uint32_t blocks, uint32_t& first) {
    ownError_ = 0;
    int64_t size = file_->size();
    if (size < 0) return false;
    uint64_t end = (static_cast<uint64_t>(size) + blockBytes - 1) / blockBytes;
    if (end < lowest) end = lowest;
    if (end + blocks > kBlockLimit) {
      ownError_ = EFBIG;
      return false;
    }
    first = static_cast<uint32_t>(end);
    return true;
  }
  // Blocks name no owner, and a record's block number may be damaged to
  // name another record's value: a value is rewritten in place only where
  // this open itself wrote it for the same record, with room enough.
  bool mayRewrite(uint32_t block, uint32_t recNo, uint32_t blocksNeeded) const {
    auto own = owners_.find(block);
    return block && own != owners_.end() && own->second.recNo == recNo && own->second.blocks >= blocksNeeded;
  }
  // Records that the value of `recNo` now lies at `block` (of `blocks`
  // blocks) instead of at `oldBlock`.
  void wroteAt(uint32_t oldBlock, uint32_t block, uint32_t recNo, uint32_t blocks) {
    if (block == oldBlock) return;
    auto own = owners_.find(oldBlock);
    if (own != owners_.end() && own->second.recNo == recNo) owners_.erase(own);
    owners_[block] = Owned{recNo, blocks};
  }

  std::unique_ptr<DbFile> file_;
  bool shared_;
  int ownError_ = 0;

 private:
  struct Owned {
    uint32_t recNo;
    uint32_t blocks;
  };
  // The values this open wrote: first block -> record and blocks taken.
  std::unordered_map<uint32_t, Owned> owners_;
};

}  // namespace xb::rdd
