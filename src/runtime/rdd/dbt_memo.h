// DBT memo files (dBASE III layout), 512-byte blocks.
//
// Block 0, the header:
// | offset | size | meaning                                           |
// |--------|------|---------------------------------------------------|
// | 0      | 4    | next free block number, little-endian             |
// | 4      | 508  | unused (blanks as written here)                   |
//
// A value starts at the beginning of its block (offset = block * 512) and
// runs until the byte 0x1A; it is written followed by 0x1A 0x1A and fills
// as many whole blocks as it needs. The table's record holds the block
// number as 10 ASCII digits, right-aligned (blanks for no value).
#pragma once

#include "runtime/rdd/memo_file.h"

namespace xb::rdd {

class DbtMemo final : public MemoFile {
 public:
  static constexpr int kBlockSize = 512;
  // Opens an existing file; nullptr with *osError set when it cannot.
  static std::unique_ptr<DbtMemo> open(const std::string& path, bool readOnly, bool shared, int* osError);
  // Writes the header of a new, empty memo file into an empty file.
  static bool initialise(DbFile& f);
  DbtMemo(std::unique_ptr<DbFile> f, bool shared) : MemoFile(std::move(f), shared) {}

  std::string read(uint32_t block, bool* damaged) override;
  bool write(uint32_t oldBlock, std::string_view value, uint32_t& newBlock) override;
  const char* extension() const override { return ".dbt"; }
  int blockSize() const override { return kBlockSize; }

 private:
  // Length of the stored value at block (up to its 0x1A); -1 when unreadable.
  long storedLength(uint32_t block);
  bool allocate(uint32_t blocks, uint32_t& first);
};

}  // namespace xb::rdd
