#include "runtime/rdd/fpt_memo.h"

#include <cstring>

#include "runtime/rdd/field_codec.h"

namespace xb::rdd {

std::unique_ptr<FptMemo> FptMemo::open(const std::string& path, bool readOnly, bool shared, int* osError,
                                       std::string* badHeader) {
  auto f = DbFile::open(path, readOnly ? DbFile::Mode::ReadOnly : DbFile::Mode::ReadWrite, osError);
  if (!f) return nullptr;
  uint8_t hdr[8];
  if (!f->readAt(0, hdr, sizeof hdr)) {
    if (osError) *osError = f->lastError();
    if (badHeader) *badHeader = "the memo file is shorter than its 512-byte header";
    return nullptr;
  }
  int bs = (hdr[6] << 8) | hdr[7];
  if (bs == 0) {
    if (osError) *osError = 0;
    if (badHeader) *badHeader = "the memo file's block size is 0";
    return nullptr;
  }
  return std::make_unique<FptMemo>(std::move(f), shared, bs);
}

bool FptMemo::initialise(DbFile& f, int blockSize) {
  uint8_t hdr[kHeaderSize] = {};
  codec::putBe32(hdr, static_cast<uint32_t>((1024 + blockSize - 1) / blockSize));
  codec::putBe32(hdr + 4, static_cast<uint32_t>(blockSize));
  std::memcpy(hdr + 8, "SIxMemo", 7);
  return f.writeAt(0, hdr, sizeof hdr);
}

std::string FptMemo::readValue(uint32_t block) {
  if (block == 0) return {};
  int64_t size = this->size();
  if (size < 0) return readFailedOn();
  uint64_t start = static_cast<uint64_t>(block) * static_cast<uint64_t>(blockSize_);
  // A value past the file's end is a damaged pointer, or was cut off by
  // another program (endFoundBefore() tells which).
  auto pastEnd = [&](uint64_t end) { return file_->lastError() != 0 ? readFailedOn() : endFoundBefore(end); };
  uint8_t head[8];
  if (start < kHeaderSize) return damagedValue();
  if (start + 8 > static_cast<uint64_t>(size) || !readBytes(start, head, 8)) return pastEnd(start + 8);
  // A head of zeros is none that a value was stored with (this system
  // stores no empty value in a block, and a text's type is 1): the block
  // was overwritten, or lies past a cut (a map shows zeros there).
  static constexpr char kZeros[8] = {};
  if (std::memcmp(head, kZeros, 8) == 0) return zerosAreTheFiles(kZeros, 8, start) ? damagedValue() : std::string();
  uint32_t len = codec::be32(head + 4);
  if (len > static_cast<uint64_t>(size) - start - 8) return pastEnd(start + 8 + len);
  std::string out(len, '\0');
  if (len && !readBytes(start + 8, out.data(), len)) return pastEnd(start + 8 + len);
  if (!zerosAreTheFiles(out.data(), len, start + 8)) return {};
  return out;
}

uint32_t FptMemo::firstValueBlock() const {
  // Values start at byte 1024 or later.
  return static_cast<uint32_t>((1024 + blockSize_ - 1) / blockSize_);
}

void FptMemo::putNextFree(uint8_t* at, uint32_t block) const { codec::putBe32(at, block); }

void FptMemo::encode(std::string_view value, std::vector<char>& out) const {
  const size_t at = out.size();
  out.resize(at + 8 + value.size());
  auto* head = reinterpret_cast<uint8_t*>(out.data() + at);
  codec::putBe32(head, 1);  // text
  codec::putBe32(head + 4, static_cast<uint32_t>(value.size()));
  std::memcpy(out.data() + at + 8, value.data(), value.size());
}

}  // namespace xb::rdd
