// FPT memo files (the FoxPro layout), blocks of a size chosen at creation.
//
// The header (the first 512 bytes; values start at byte 1024 or later):
// | offset | size | meaning                                              |
// |--------|------|------------------------------------------------------|
// | 0      | 4    | next free block number, big-endian                   |
// | 4      | 4    | block size, big-endian (FoxPro reads bytes 6-7)      |
// | 8      | 7    | "SIxMemo" as written here (other writers: zeros)     |
// | 15     | 497  | zeros                                                |
//
// A value at block n starts at byte n * block size:
// | offset | size | meaning                                              |
// |--------|------|------------------------------------------------------|
// | 0      | 4    | type, big-endian: 0 picture, 1 text, 2 object        |
// | 4      | 4    | length of the value in bytes, big-endian             |
// | 8      | len  | the value                                            |
// It fills as many whole blocks as 8 + len needs. The table's record holds
// the block number: 4 bytes little-endian binary in a memo field of width
// 4, or 10 ASCII digits in one of width 10.
//
// New blocks are always taken at the real end of the file (never below
// byte 1024): a next-free number past the end, or one that would wrap, is
// not trusted. A value that fits its old blocks is rewritten there.
#pragma once

#include "runtime/rdd/memo_file.h"

namespace xb::rdd {

class FptMemo final : public MemoFile {
 public:
  static constexpr int kHeaderSize = 512;
  // Opens an existing file; nullptr with *osError set (0 and *badHeader set
  // when the header is not one of an FPT file).
  static std::unique_ptr<FptMemo> open(const std::string& path, bool readOnly, bool shared, int* osError,
                                       std::string* badHeader);
  // Writes the header of a new, empty memo file into an empty file.
  static bool initialise(DbFile& f, int blockSize);
  FptMemo(std::unique_ptr<DbFile> f, bool shared, int blockSize)
      : MemoFile(std::move(f), shared), blockSize_(blockSize) {}

  const char* extension() const override { return ".fpt"; }
  int blockSize() const override { return blockSize_; }

 private:
  std::string readValue(uint32_t block) override;
  size_t valueOverhead() const override { return 8; }
  uint32_t firstValueBlock() const override;
  void putNextFree(uint8_t* at, uint32_t block) const override;
  void encode(std::string_view value, std::vector<char>& out) const override;
  bool writeEmptyHeader() override { return initialise(*file_, blockSize_); }
  uint64_t headerSize() const override { return kHeaderSize; }
  int blockSize_;
};

}  // namespace xb::rdd
