// The memo file beside a table: values of M fields (and of the Unicode memo
// type) kept in blocks, the record holding the number of the first block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  // Stores a value and answers the block that now holds it (0 for the empty
  // value). The old place is reused when the new value fits it; otherwise
  // the value goes to fresh blocks at the end. false when a write failed
  // (the file's error in lastError()).
  virtual bool write(uint32_t oldBlock, std::string_view value, uint32_t& newBlock) = 0;
  virtual const char* extension() const = 0;
  virtual int blockSize() const = 0;

  DbFile& file() { return *file_; }
  int lastError() const { return file_ ? file_->lastError() : 0; }

 protected:
  explicit MemoFile(std::unique_ptr<DbFile> f, bool shared) : file_(std::move(f)), shared_(shared) {}
  // Shared tables serialise the allocation of new blocks between writers
  // with a lock on this byte of the memo file.
  static constexpr uint64_t kAllocLockPos = 1000000000ULL;
  bool lockAlloc() { return !shared_ || file_->lock(kAllocLockPos, 1, true, true); }
  void unlockAlloc() {
    if (shared_) file_->unlock(kAllocLockPos, 1);
  }
  std::unique_ptr<DbFile> file_;
  bool shared_;
};

}  // namespace xb::rdd
