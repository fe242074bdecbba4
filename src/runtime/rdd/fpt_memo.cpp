#include "runtime/rdd/fpt_memo.h"

#include <cstring>
#include <vector>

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

std::string FptMemo::read(uint32_t block, bool* damaged) {
  if (damaged) *damaged = false;
  if (block == 0) return {};
  int64_t size = file_->size();
  uint64_t start = static_cast<uint64_t>(block) * static_cast<uint64_t>(blockSize_);
  uint8_t head[8];
  if (size < 0 || start < kHeaderSize || start + 8 > static_cast<uint64_t>(size) || !file_->readAt(start, head, 8)) {
    if (damaged) *damaged = true;
    return {};
  }
  uint32_t len = codec::be32(head + 4);
  if (len > static_cast<uint64_t>(size) - start - 8) {
    if (damaged) *damaged = true;
    return {};
  }
  std::string out(len, '\0');
  if (len && !file_->readAt(start + 8, out.data(), len)) {
    if (damaged) *damaged = true;
    return {};
  }
  return out;
}

bool FptMemo::allocate(uint32_t blocks, uint32_t& first) {
  // Values start at byte 1024 or later, at the real end of the file.
  uint64_t bs = static_cast<uint64_t>(blockSize_);
  if (!endBlock(bs, static_cast<uint32_t>((1024 + bs - 1) / bs), blocks, first)) return false;
  uint8_t hdr[4];
  codec::putBe32(hdr, first + blocks);
  return file_->writeAt(0, hdr, 4);
}

bool FptMemo::write(uint32_t oldBlock, std::string_view value, uint32_t recNo, uint32_t& newBlock) {
  if (value.empty()) {
    newBlock = 0;
    return true;
  }
  uint64_t bs = static_cast<uint64_t>(blockSize_);
  uint32_t need = static_cast<uint32_t>((value.size() + 8 + bs - 1) / bs);
  if (!lockAlloc()) return false;
  uint32_t at = mayRewrite(oldBlock, recNo, need) ? oldBlock : 0;
  if (!at && !allocate(need, at)) {
    unlockAlloc();
    return false;
  }
  std::vector<uint8_t> buf(value.size() + 8);
  codec::putBe32(buf.data(), 1);
  codec::putBe32(buf.data() + 4, static_cast<uint32_t>(value.size()));
  std::memcpy(buf.data() + 8, value.data(), value.size());
  // A value that gets fresh blocks fills them whole, so the file's end
  // stays on a block boundary.
  if (at != oldBlock) buf.resize(static_cast<size_t>(need * bs), 0);
  bool ok = file_->writeAt(static_cast<uint64_t>(at) * bs, buf.data(), buf.size());
  unlockAlloc();
  if (!ok) return false;
  wroteAt(oldBlock, at, recNo, need);
  newBlock = at;
  return true;
}

}  // namespace xb::rdd
