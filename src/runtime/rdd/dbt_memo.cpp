#include "runtime/rdd/dbt_memo.h"

#include <cstring>
#include <vector>

#include "runtime/rdd/field_codec.h"

namespace xb::rdd {

std::unique_ptr<DbtMemo> DbtMemo::open(const std::string& path, bool readOnly, bool shared, int* osError) {
  auto f = DbFile::open(path, readOnly ? DbFile::Mode::ReadOnly : DbFile::Mode::ReadWrite, osError);
  if (!f) return nullptr;
  return std::make_unique<DbtMemo>(std::move(f), shared);
}

bool DbtMemo::initialise(DbFile& f) {
  uint8_t hdr[kBlockSize];
  std::memset(hdr, ' ', sizeof hdr);
  codec::putLe32(hdr, 1);
  return f.writeAt(0, hdr, sizeof hdr);
}

std::string DbtMemo::read(uint32_t block, bool* damaged) {
  if (damaged) *damaged = false;
  if (block == 0) return {};
  int64_t size = file_->size();
  uint64_t start = static_cast<uint64_t>(block) * kBlockSize;
  if (size < 0 || start >= static_cast<uint64_t>(size)) {
    if (damaged) *damaged = true;
    return {};
  }
  std::string out;
  char buf[kBlockSize];
  uint64_t off = start;
  while (off < static_cast<uint64_t>(size)) {
    long got = file_->readSome(off, buf, sizeof buf);
    if (got <= 0) break;
    const void* end = std::memchr(buf, 0x1A, static_cast<size_t>(got));
    if (end) {
      out.append(buf, static_cast<const char*>(end) - buf);
      return out;
    }
    out.append(buf, static_cast<size_t>(got));
    off += static_cast<uint64_t>(got);
  }
  // No end mark before the end of the file: the value runs to the end.
  return out;
}

bool DbtMemo::canHold(std::string_view value) const { return value.find('\x1A') == std::string_view::npos; }

bool DbtMemo::allocate(uint32_t blocks, uint32_t& first) {
  if (!endBlock(kBlockSize, 1, blocks, first)) return false;
  uint8_t hdr[4];
  codec::putLe32(hdr, first + blocks);
  return file_->writeAt(0, hdr, 4);
}

bool DbtMemo::write(uint32_t oldBlock, std::string_view value, uint32_t recNo, uint32_t& newBlock) {
  if (value.empty()) {
    newBlock = 0;
    return true;
  }
  uint32_t need = static_cast<uint32_t>((value.size() + 2 + kBlockSize - 1) / kBlockSize);
  std::vector<char> buf(static_cast<size_t>(need) * kBlockSize, '\0');
  std::memcpy(buf.data(), value.data(), value.size());
  buf[value.size()] = 0x1A;
  buf[value.size() + 1] = 0x1A;
  if (!lockAlloc()) return false;
  uint32_t at = 0;
  if (mayRewrite(oldBlock, recNo, need)) {
    at = oldBlock;
    // Rewriting in place: only the value and its end mark change.
    buf.resize(value.size() + 2);
  } else if (!allocate(need, at)) {
    unlockAlloc();
    return false;
  }
  bool ok = file_->writeAt(static_cast<uint64_t>(at) * kBlockSize, buf.data(), buf.size());
  unlockAlloc();
  if (!ok) return false;
  wroteAt(oldBlock, at, recNo, need);
  newBlock = at;
  return true;
}

}  // namespace xb::rdd
