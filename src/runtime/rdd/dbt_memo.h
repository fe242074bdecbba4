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
// as many whole blocks as it needs. A value that meets the end of the file
// before its 0x1A is not whole, and is not read. The table's record holds the block
// number as 10 ASCII digits, right-aligned (blanks for no value).
//
// New blocks are always taken at the real end of the file: a next-free
// number past the end (or one that would wrap) is not trusted. Blocks name
// no owner, so a damaged record pointer may name another record's blocks;
// a changed value is therefore rewritten in place only over blocks that
// this open wrote for the same record (and never in a shared table, whose
// readers take no lock), and otherwise goes to the end.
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

  // The byte 0x1A ends a value: a value holding it cannot be stored whole.
  bool canHold(std::string_view value) const override;
  const char* extension() const override { return ".dbt"; }
  int blockSize() const override { return kBlockSize; }

 private:
  std::string readValue(uint32_t block) override;
  size_t valueOverhead() const override { return 2; }
  uint32_t firstValueBlock() const override { return 1; }
  void putNextFree(uint8_t* at, uint32_t block) const override;
  void encode(std::string_view value, std::vector<char>& out) const override;
  bool writeEmptyHeader() override { return initialise(*file_); }
  uint64_t headerSize() const override { return kBlockSize; }
};

}  // namespace xb::rdd
