// The memo file beside a table: values of M fields (and of the Unicode memo
// type) kept in blocks, the record holding the number of the first block.
// Both layouts (fpt_memo.h, dbt_memo.h) start with the next free block
// number in bytes 0-3 and store a value from the start of its block on.
//
// A memo file that is the process's alone (its table open exclusively)
// keeps what it appends in memory:
// | kept in memory            | reaches the file                            |
// |---------------------------|---------------------------------------------|
// | the file's end            | as the values appended after it             |
// | values appended at the    | in one piece when 256 KB wait, and by       |
// | end, whole blocks each    | flush(); before a read or a rewrite that    |
// |                           | reaches them only in part                   |
// | the header's next free    | by flush(), before the values               |
// | block                     |                                             |
// The table calls flush() before it writes any record, so a record never
// names a value that has not reached the file, and the header never names
// a next free block below a value a record names. New blocks are taken at
// the end this open knows: nothing else writes the file.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/rdd/db_file.h"

namespace xb::rdd {

class MemoFile {
 public:
  virtual ~MemoFile() = default;

  // The value stored from `block` on. A value that cannot be read whole
  // is never taken as empty or in part: it reads as empty with
  // readFailed() set. It is cutShort() when it lay within the file as this
  // open saw it but runs past its end now (another program cut the file),
  // damaged() when it runs past the end of the file as this open ever saw
  // it (a damaged block number or length, or a file cut before the open),
  // and otherwise the file could not be read (lastError()).
  std::string read(uint32_t block);
  bool readFailed() const { return fault_ != ReadFault::None; }
  bool cutShort() const { return fault_ == ReadFault::CutShort; }
  bool damaged() const { return fault_ == ReadFault::Damaged; }
  // Stores the value of record `recNo` that replaces the one at oldBlock,
  // and answers the block that now holds it (0 for the empty value). New
  // blocks are taken at the real end of the file, whatever its header says.
  // false when a write failed (the error in lastError(): EFBIG when the
  // file would pass its 32-bit block numbers).
  bool write(uint32_t oldBlock, std::string_view value, uint32_t recNo, uint32_t& newBlock);
  // Whether the format can hold this value whole.
  virtual bool canHold(std::string_view) const { return true; }
  virtual const char* extension() const = 0;
  virtual int blockSize() const = 0;
  // The records have been renumbered: what this open knew of the owners of
  // blocks no longer holds.
  void forgetOwners() { owners_.clear(); }
  // Empties the file to a bare header; the values waiting in memory go
  // with the rest.
  bool makeEmpty();

  // Keeps appended values in memory as the table above describes; only
  // for a memo file no other process or area writes. false (values go on
  // through the file) when its size cannot be had.
  bool keepAppendsInMemory();
  // Writes the header's next free block and the values waiting in memory;
  // false when a write failed (they stay waiting). A memo file dropped
  // without it loses them: its table writes no record that names them.
  bool flush();
  // Whether the value at `block` lies wholly in the file (it always does
  // unless it waits in memory; after a failed flush() part of what waits
  // may have reached the file).
  bool reachedFile(uint32_t block);

  DbFile& file() { return *file_; }
  int lastError() const { return ownError_ ? ownError_ : file_ ? file_->lastError() : 0; }

 protected:
  explicit MemoFile(std::unique_ptr<DbFile> f, bool shared) : file_(std::move(f)), shared_(shared) {}

  // read() once, in the layout's own way: it calls endFoundBefore() where
  // the file ends before the value does, readFailedOn() where the file
  // cannot be read.
  virtual std::string readValue(uint32_t block) = 0;
  // A read that met the file's end before `end`: sets the read's fault
  // (cutShort() when another program has cut the file short, else
  // damaged()) and notes whether the file reaches `end` again by now (cut
  // and put back in between: read() reads the value again, and reports a
  // cut should the end keep moving). Answers the empty value.
  std::string endFoundBefore(uint64_t end);
  std::string readFailedOn() {
    fault_ = ReadFault::Io;
    return {};
  }
  // A block number or stored length that cannot be right.
  std::string damagedValue() {
    fault_ = ReadFault::Damaged;
    return {};
  }
  // Whether bytes read that hold a NUL are the file's: a map shows zeros
  // past the end of a file cut short within its last page, and a read
  // racing the cut copies them too. They are read again, and for a map the
  // file's size tells (false with the read's fault set when the copies
  // differ or the bytes lie past the end now).
  bool zerosAreTheFiles(const char* bytes, size_t n, uint64_t off);

  // What the layout adds to a value: bytes beside it in its blocks, the
  // first block a value may take, the header's next free block number.
  virtual size_t valueOverhead() const = 0;
  virtual uint32_t firstValueBlock() const = 0;
  virtual void putNextFree(uint8_t* at, uint32_t block) const = 0;
  // Appends the stored form of `value` (without the padding of its last
  // block) to out.
  virtual void encode(std::string_view value, std::vector<char>& out) const = 0;
  // Writes the header of an empty file of this layout, which is all such
  // a file holds: headerSize() bytes.
  virtual bool writeEmptyHeader() = 0;
  virtual uint64_t headerSize() const = 0;

  // Reads and sizes through the values waiting in memory; as
  // DbFile::readAt(), readSome() and size().
  bool readBytes(uint64_t off, void* buf, size_t n);
  long readSomeBytes(uint64_t off, void* buf, size_t n);
  int64_t size() { return inMemory_ ? static_cast<int64_t>(knownEnd_) : file_->size(); }

  std::unique_ptr<DbFile> file_;
  bool shared_;
  int ownError_ = 0;
  enum class ReadFault { None, Io, CutShort, Damaged };
  ReadFault fault_ = ReadFault::None;
  bool endCameBack_ = false;

 private:
  // Shared tables serialise the allocation of new blocks between writers
  // with a lock on this byte of the memo file.
  static constexpr uint64_t kAllocLockPos = 1000000000ULL;
  static constexpr uint64_t kBlockLimit = 0xFFFFFFFFULL;
  static constexpr size_t kWaitingLimit = 256 * 1024;
  bool lockAlloc() { return !shared_ || file_->lock(kAllocLockPos, 1, true, true); }
  void unlockAlloc() {
    if (shared_) file_->unlock(kAllocLockPos, 1);
  }
  // Takes `blocks` new blocks at the file's real end (never below the
  // first value block) and notes them in the header; false with
  // lastError() set when the file cannot be read or written or the blocks
  // would pass the 32-bit block numbers.
  bool allocate(uint32_t blocks, uint32_t& first);
  // Blocks name no owner, and a record's block number may be damaged to
  // name another record's value: a value is rewritten in place only where
  // this open itself wrote it for the same record, with room enough, and
  // never in a shared table, whose readers take no lock.
  bool mayRewrite(uint32_t block, uint32_t recNo, uint32_t blocksNeeded) const;
  // Records that the value of `recNo` now lies at `block` (of `blocks`
  // blocks) instead of at `oldBlock`.
  void wroteAt(uint32_t oldBlock, uint32_t block, uint32_t recNo, uint32_t blocks);
  bool writeBytes(uint64_t off, const void* buf, size_t n);
  bool writeWaiting();

  // Only the owners of the last values written are kept: an import would
  // otherwise keep one for every value it wrote. A value whose owner is
  // forgotten is never rewritten in place but takes new blocks, as one
  // written by an earlier open does; values still waiting in memory keep
  // theirs, which reachedFile() needs.
  static constexpr size_t kOwnersKept = size_t{1} << 16;
  void forgetOldestOwners();

  // The values this open wrote, in the order of their first blocks (new
  // blocks are always taken past the ones before). recNo 0: the value
  // belongs to its record no longer.
  struct Owned {
    uint32_t block;
    uint32_t recNo;
    uint32_t blocks;
  };
  std::vector<Owned> owners_;
  std::vector<char> encoded_;  // the value being written, kept to save allocations

  bool inMemory_ = false;
  uint64_t knownEnd_ = 0;  // the file's end, the values waiting included
  std::vector<char> waiting_;
  uint64_t waitingAt_ = 0;  // the offset of the first value waiting
  uint32_t nextFree_ = 0;
  bool nextFreeWaiting_ = false;
};

}  // namespace xb::rdd
